#pragma once

// QTEST_MAIN and QTEST_GUILESS_MAIN for the suites `make tsan` runs. In the
// ThreadSanitizer build they end the process once the test object and the
// application are gone, without the global destructors of Qt and the
// libraries under it. Those free registries (the type registry, per-thread
// data) that Qt's own finished threads (the network manager's, the pool's)
// last read under Qt's locks, which the checker cannot see; at exit they
// would show as races inside Qt alone, with no frame of ours. Elsewhere
// these are the plain QtTest macros.

#include <QtTest>

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_THREAD__)
#define SONVI_RACE_CHECKED_MAIN(AppClass, TestObject)                                                                  \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        int code = 0;                                                                                                  \
        {                                                                                                              \
            AppClass app(argc, argv);                                                                                  \
            app.setAttribute(Qt::AA_Use96Dpi, true);                                                                   \
            TestObject tc;                                                                                             \
            QTEST_SET_MAIN_SOURCE_PATH                                                                                 \
            code = QTest::qExec(&tc, argc, argv);                                                                      \
        }                                                                                                              \
        std::fflush(nullptr);                                                                                          \
        std::_Exit(code);                                                                                              \
    }
#define SONVI_RACE_CHECKED_TEST_MAIN(TestObject) SONVI_RACE_CHECKED_MAIN(QApplication, TestObject)
#define SONVI_RACE_CHECKED_GUILESS_MAIN(TestObject) SONVI_RACE_CHECKED_MAIN(QCoreApplication, TestObject)
#else
#define SONVI_RACE_CHECKED_TEST_MAIN(TestObject) QTEST_MAIN(TestObject)
#define SONVI_RACE_CHECKED_GUILESS_MAIN(TestObject) QTEST_GUILESS_MAIN(TestObject)
#endif
