# The screen tests put windows of known colour on the display and read it back: no other test
# may show windows meanwhile.
foreach(test windows_scene_sampler_test windows_scene_warmth_test windows_scene_engine_test)
  if(TEST ${test})
    set_tests_properties(${test} PROPERTIES RUN_SERIAL TRUE)
  endif()
endforeach()
