# The screen-change tests: the program runs in Wine's virtual desktop, whose size a helper
# changes. A mode set there stays with the wineserver, so these tests run in a prefix of their
# own, whose wineserver ends with them.
set(TENEBRYX_SCREENS_PREFIX ${CMAKE_BINARY_DIR}/wineprefix-screens)

add_executable(screens_helper ${CMAKE_CURRENT_SOURCE_DIR}/support/screens_helper_exe.cpp)
target_link_libraries(screens_helper PRIVATE tenebryx_warnings)
target_compile_definitions(screens_helper PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
target_link_options(screens_helper PRIVATE -municode -static -static-libgcc -static-libstdc++)

add_test(NAME screens_prefix_setup
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/support/own_prefix.sh setup-running ${TENEBRYX_SCREENS_PREFIX})
add_test(NAME screens_prefix_cleanup
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/support/own_prefix.sh cleanup ${TENEBRYX_SCREENS_PREFIX})
set_tests_properties(screens_prefix_setup PROPERTIES FIXTURES_SETUP screens_prefix LABELS e2e TIMEOUT 300)
set_tests_properties(screens_prefix_cleanup PROPERTIES FIXTURES_CLEANUP screens_prefix LABELS e2e)

get_directory_property(tenebryx_all_tests TESTS)
foreach(test ${tenebryx_all_tests})
  if(test MATCHES "^e2e_screens_")
    set_tests_properties(${test} PROPERTIES
      FIXTURES_REQUIRED screens_prefix
      ENVIRONMENT "WINEPREFIX=${TENEBRYX_SCREENS_PREFIX}")
    add_dependencies(${test} screens_helper)
  endif()
endforeach()
