if(sub STREQUAL "netserver")
  # The crash test runs the real program.
  add_dependencies(test_netserver KestrumDesk)

  # The fuzz target needs clang's libFuzzer (scripts/deps.sh installs it): a build of its own, run for a bounded
  # time under AddressSanitizer.
  find_program(KESTRUM_CLANGXX NAMES clang++ clang++-14 REQUIRED)
  include(ExternalProject)
  ExternalProject_Add(clock_fuzz_build
    SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/netserver/fuzz
    BINARY_DIR ${CMAKE_CURRENT_BINARY_DIR}/clock_fuzz
    CMAKE_ARGS -DCMAKE_CXX_COMPILER=${KESTRUM_CLANGXX} -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1
               -DKESTRUM_SOURCE_DIR=${PROJECT_SOURCE_DIR}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON)
  add_test(NAME clock_fuzz
    COMMAND ${CMAKE_CURRENT_BINARY_DIR}/clock_fuzz/clock_fuzz -max_total_time=25 -max_len=512 -detect_leaks=0
            -dict=${CMAKE_CURRENT_SOURCE_DIR}/netserver/fuzz/clock.dict)
  set_tests_properties(clock_fuzz PROPERTIES TIMEOUT 180 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endif()
