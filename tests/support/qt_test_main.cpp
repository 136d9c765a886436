// The main of the widget test suites: a QApplication for the whole run, on the
// offscreen platform unless the environment names another (a developer may
// watch the tests on a real display with QT_QPA_PLATFORM=xcb).
#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
