# The walk again under a zone with daylight-saving time: its results may not depend on local time.
add_test(NAME reports_walk_tz_newyork COMMAND test_reports --gtest_filter=Walk/*)
set_tests_properties(reports_walk_tz_newyork PROPERTIES
  ENVIRONMENT "TZ=EST5EDT,M3.2.0,M11.1.0;LC_ALL=C.UTF-8;QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
