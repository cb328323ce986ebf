#include "xsession.h"

#include <QApplication>
#include <cstdio>
#include <gtest/gtest.h>

namespace kestrum::testing {
XSession* session = nullptr;
}

// These tests draw on a real X server with a real window manager, started here before the application connects.
// Listing the tests needs neither.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return RUN_ALL_TESTS();
    }
    kestrum::testing::XSession session;
    if (!session.Running()) {
        std::fprintf(stderr, "The X server (Xvfb) with its window manager (openbox) did not start.\n");
        return 1;
    }
    qputenv("DISPLAY", session.Display().toLatin1());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    kestrum::testing::session = &session;
    const int result = RUN_ALL_TESTS();
    // The window manager goes before the application's connection closes: nothing it holds (a grab of the
    // server while it handles the windows going) can then keep the closing waiting.
    session.Use(kestrum::testing::XSession::WindowManager::None);
    return result;
}
