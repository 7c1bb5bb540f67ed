// The engine a test run is on: GOODSBACK_TEST_ENGINE=postgresql runs on the
// server GOODSBACK_TEST_PG names, anything else on SQLite.
#pragma once

#include <QString>

#include <gtest/gtest.h>

enum class TestEngine { Sqlite, Postgres };

// The engine this run tests.
TestEngine CurrentTestEngine();
inline bool OnPostgres() { return CurrentTestEngine() == TestEngine::Postgres; }
// "SQLite" or "PostgreSQL".
QString TestEngineName();
// Why this run cannot test its engine (no server named); empty when it can.
QString TestEngineUnavailable();

// Skips the test when the run's engine cannot be reached; ctest reports the
// program as skipped by this text.
#define SKIP_WITHOUT_TEST_ENGINE()                                                                                    \
    do {                                                                                                              \
        if (!TestEngineUnavailable().isEmpty())                                                                      \
            GTEST_SKIP() << "PostgreSQL tests skipped: " << TestEngineUnavailable().toStdString();                   \
    } while (0)
// For what only SQLite has (files, folders, its own catalogue).
#define SQLITE_ONLY()                                                                                                 \
    do {                                                                                                              \
        if (OnPostgres())                                                                                             \
            GTEST_SKIP() << "SQLite only";                                                                            \
    } while (0)
