# The SIGTERM test runs the real program.
add_dependencies(test_admin KestrumDesk)
