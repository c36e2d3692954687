# The test that decodes the application icon carries the same embedded image as the program.
if(TARGET windows_app_icon_test)
  target_sources(windows_app_icon_test PRIVATE ${CMAKE_SOURCE_DIR}/assets/icon.rc)
endif()
