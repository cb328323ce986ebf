# The SIGTERM test runs the real program.
add_dependencies(test_admin KestrumDesk)
# The backup tests kill a restore and an archive running in a second process.
add_dependencies(test_admin kestrum_admin_helper)
target_compile_definitions(test_admin PRIVATE KESTRUM_ADMIN_HELPER="$<TARGET_FILE:kestrum_admin_helper>")

# The desktop lock on a real X server with a real window manager: a program of its own, which starts them before
# it connects to the display.
file(GLOB desktop_lock_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/admin/x11/*.cpp)
add_executable(test_desktoplock ${desktop_lock_sources})
target_link_libraries(test_desktoplock PRIVATE kestrum_admin kestrum_netserver kestrum_testsupport)
target_include_directories(test_desktoplock PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/admin)
# One test runs the export tool beside the clock.
add_dependencies(test_desktoplock KestrumExport)
gtest_discover_tests(test_desktoplock DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 180)
