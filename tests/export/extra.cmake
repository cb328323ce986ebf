# The unreadable-file tests run the real KestrumSetup and KestrumExport.
add_dependencies(test_export KestrumSetup KestrumExport)
