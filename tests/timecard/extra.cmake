# The time-card tables again under other time zones: their results may not depend on local time.
if(sub STREQUAL "timecard")
  add_test(NAME timecard_tz_tokyo COMMAND test_timecard --gtest_filter=TimeCard*)
  set_tests_properties(timecard_tz_tokyo PROPERTIES ENVIRONMENT "TZ=JST-9;QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
  add_test(NAME timecard_tz_newyork COMMAND test_timecard --gtest_filter=TimeCard*)
  set_tests_properties(timecard_tz_newyork PROPERTIES
    ENVIRONMENT "TZ=EST5EDT,M3.2.0,M11.1.0;LC_ALL=C.UTF-8;QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
endif()
