# The test that decodes the application icon carries the same image, where the executable does.
if(TARGET windows_app_icon_test)
  target_sources(windows_app_icon_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support/app_icon_test.rc)
endif()
