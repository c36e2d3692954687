# A stand-in uiautomationcore.dll that records the events the window's provider raises, and a
# Wine prefix of its own with it in system32 (it must never reach the shared prefix, where it
# would replace Wine's UI Automation for every test, nor sit beside a test executable).
#
# Every test whose name starts with windows_uia_ runs in that prefix.

set(TENEBRYX_UIA_STANDIN_DIR ${CMAKE_BINARY_DIR}/standins-uia)
set(TENEBRYX_UIA_PREFIX ${CMAKE_BINARY_DIR}/wineprefix-uia)

add_library(standin_uiautomationcore SHARED
            ${CMAKE_CURRENT_SOURCE_DIR}/support/uia_standin_dll.cpp)
target_compile_definitions(standin_uiautomationcore PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN
                                                             NOMINMAX)
target_link_libraries(standin_uiautomationcore PRIVATE tenebryx_warnings oleaut32 ole32)
target_link_options(standin_uiautomationcore PRIVATE -static -static-libgcc -static-libstdc++)
set_target_properties(standin_uiautomationcore PROPERTIES
  OUTPUT_NAME uiautomationcore PREFIX ""
  RUNTIME_OUTPUT_DIRECTORY ${TENEBRYX_UIA_STANDIN_DIR}
  LIBRARY_OUTPUT_DIRECTORY ${TENEBRYX_UIA_STANDIN_DIR}
  ARCHIVE_OUTPUT_DIRECTORY ${TENEBRYX_UIA_STANDIN_DIR}/lib)

add_test(NAME uia_prefix_setup
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/support/own_prefix.sh setup
                 ${TENEBRYX_UIA_PREFIX} ${TENEBRYX_UIA_STANDIN_DIR}/uiautomationcore.dll)
add_test(NAME uia_prefix_cleanup
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/support/own_prefix.sh cleanup
                 ${TENEBRYX_UIA_PREFIX})
set_tests_properties(uia_prefix_setup PROPERTIES FIXTURES_SETUP uia_prefix LABELS windows TIMEOUT 300)
set_tests_properties(uia_prefix_cleanup PROPERTIES FIXTURES_CLEANUP uia_prefix LABELS windows)

get_directory_property(tenebryx_all_tests TESTS)
foreach(test ${tenebryx_all_tests})
  if(test MATCHES "^windows_uia_")
    set_tests_properties(${test} PROPERTIES
      FIXTURES_REQUIRED uia_prefix
      ENVIRONMENT "WINEPREFIX=${TENEBRYX_UIA_PREFIX}")
    add_dependencies(${test} standin_uiautomationcore)
  endif()
endforeach()
