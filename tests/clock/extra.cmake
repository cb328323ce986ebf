# The time-card tables again under other time zones: their results may not depend on local time.
if(sub STREQUAL "clock")
  add_test(NAME clock_timecard_tz_tokyo COMMAND test_clock --gtest_filter=TimeCard*)
  set_tests_properties(clock_timecard_tz_tokyo PROPERTIES ENVIRONMENT "TZ=JST-9;QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
  add_test(NAME clock_timecard_tz_newyork COMMAND test_clock --gtest_filter=TimeCard*)
  set_tests_properties(clock_timecard_tz_newyork PROPERTIES
    ENVIRONMENT "TZ=EST5EDT,M3.2.0,M11.1.0;LC_ALL=C.UTF-8;QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
endif()
