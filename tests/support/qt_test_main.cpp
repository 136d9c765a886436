// The main of the widget test suites: a QApplication for the whole run, on the
// offscreen platform unless the environment names another (a developer may
// watch the tests on a real display with QT_QPA_PLATFORM=xcb).
#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

#if defined(__SANITIZE_THREAD__)
// Qt is not built with the thread sanitizer: its own threads (it scales large
// images on a pool) synchronise inside its libraries, where the sanitizer
// cannot see it. Accesses from those libraries are left out; everything our
// code does is still checked.
extern "C" const char* __tsan_default_options() {
    return "ignore_noninstrumented_modules=1";
}
#endif

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
