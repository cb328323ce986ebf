# The SIGTERM test runs the real program.
add_dependencies(test_admin KestrumDesk)
# The backup tests kill a restore and an archive running in a second process.
add_dependencies(test_admin kestrum_admin_helper)
target_compile_definitions(test_admin PRIVATE KESTRUM_ADMIN_HELPER="$<TARGET_FILE:kestrum_admin_helper>")
