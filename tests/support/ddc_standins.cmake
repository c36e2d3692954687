# Stand-in monitors for the DDC/CI tests: a dxva2.dll and an nvapi64.dll of our own, and a Wine
# prefix of their own with both in its system32. The stand-ins must never reach the shared test
# prefix (they would replace Wine's dxva2 for every test) nor sit beside a test executable, so
# they are built into a directory of their own and copied only into the DDC/CI prefix.
#
# Every test whose name starts with windows_ddc_ or e2e_ddc_ runs in that prefix.

set(TENEBRYX_STANDIN_DIR ${CMAKE_BINARY_DIR}/standins)
set(TENEBRYX_DDC_PREFIX ${CMAKE_BINARY_DIR}/wineprefix-ddc)

function(tenebryx_standin_dll target output_name)
  add_library(${target} SHARED ${ARGN}
              ${CMAKE_CURRENT_SOURCE_DIR}/support/standin_common_dll.cpp
              ${CMAKE_CURRENT_SOURCE_DIR}/support/standin_monitors.cpp)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_definitions(${target} PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
  target_link_libraries(${target} PRIVATE tenebryx_warnings user32)
  target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${output_name} PREFIX ""
    RUNTIME_OUTPUT_DIRECTORY ${TENEBRYX_STANDIN_DIR}
    LIBRARY_OUTPUT_DIRECTORY ${TENEBRYX_STANDIN_DIR}
    ARCHIVE_OUTPUT_DIRECTORY ${TENEBRYX_STANDIN_DIR}/lib)
endfunction()

tenebryx_standin_dll(standin_dxva2 dxva2 ${CMAKE_CURRENT_SOURCE_DIR}/support/dxva2_standin_dll.cpp)
tenebryx_standin_dll(standin_nvapi nvapi64 ${CMAKE_CURRENT_SOURCE_DIR}/support/nvapi_standin_dll.cpp)

# The prefix is created once (about ten seconds) and kept; the stand-ins are copied into it
# before every run, so a rebuilt stand-in is always the one tested.
add_test(NAME ddc_prefix_setup
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/support/own_prefix.sh setup
                 ${TENEBRYX_DDC_PREFIX} ${TENEBRYX_STANDIN_DIR}/dxva2.dll
                 ${TENEBRYX_STANDIN_DIR}/nvapi64.dll)
add_test(NAME ddc_prefix_cleanup
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/support/own_prefix.sh cleanup
                 ${TENEBRYX_DDC_PREFIX})
set_tests_properties(ddc_prefix_setup PROPERTIES FIXTURES_SETUP ddc_prefix LABELS windows TIMEOUT 300)
set_tests_properties(ddc_prefix_cleanup PROPERTIES FIXTURES_CLEANUP ddc_prefix LABELS windows)

# Some of them store an EDID for the display's monitor device in the prefix's registry, which
# every enumeration there reads: they run one at a time.
get_directory_property(tenebryx_all_tests TESTS)
foreach(test ${tenebryx_all_tests})
  if(test MATCHES "^(windows|e2e)_ddc_")
    set_tests_properties(${test} PROPERTIES
      FIXTURES_REQUIRED ddc_prefix
      ENVIRONMENT "WINEPREFIX=${TENEBRYX_DDC_PREFIX}")
    # Added to the locks a test holds already (the end-to-end ones take turns on the screen).
    set_property(TEST ${test} APPEND PROPERTY RESOURCE_LOCK ddc_monitor_registry)
    add_dependencies(${test} standin_dxva2 standin_nvapi)
  endif()
endforeach()
