# The KestrumSetup tests run the real program.
add_dependencies(test_platform KestrumSetup)
