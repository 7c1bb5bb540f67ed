// Test main: a QApplication on the offscreen platform (a QCoreApplication in
// the programs built with GOODSBACK_TEST_NO_WIDGETS), then GoogleTest. A run
// on an engine that cannot be reached says why and runs nothing (ctest
// reports it as skipped). --source=test_Name.cpp runs the tests of one file.
#include "support/TestEngine.h"
#include "support/TestSelection.h"

#ifdef GOODSBACK_TEST_NO_WIDGETS
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#else
#include <QApplication>
using TestApplication = QApplication;
#endif

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const std::string selection = SelectTestsOfSource(argc, argv);
    if (!selection.empty()) {
        std::fprintf(stderr, "%s\n", selection.c_str());
        return 1;
    }
    const QString unavailable = TestEngineUnavailable();
    if (!unavailable.isEmpty()) {
        std::printf("PostgreSQL tests skipped: %s\n", qPrintable(unavailable));
        return 0;
    }
    return RUN_ALL_TESTS();
}
