// Test main: a QApplication on the offscreen platform, then GoogleTest. A run
// on an engine that cannot be reached says why and runs nothing (ctest
// reports it as skipped).
#include "support/TestDatabase.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const QString unavailable = TestEngineUnavailable();
    if (!unavailable.isEmpty()) {
        std::printf("PostgreSQL tests skipped: %s\n", qPrintable(unavailable));
        return 0;
    }
    return RUN_ALL_TESTS();
}
