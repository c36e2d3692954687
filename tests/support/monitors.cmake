# Several monitors side by side under Wine: a stand-in libXinerama.so.1 of our own, built with
# the native C compiler (Wine's X11 driver loads it on the Linux side), and a Wine prefix of
# their own whose X11 driver asks Xinerama for the monitors. Every test whose name starts with
# windows_monitors_ or e2e_monitors_ runs through support/monitors_session.sh (see
# tenebryx_wine_tests), on a display of its own; they share the prefix, one at a time. The
# prefix's system32 has the stand-in monitors over DDC/CI too, so each display can have its own.

find_program(TENEBRYX_NATIVE_CC NAMES cc gcc REQUIRED NO_CMAKE_FIND_ROOT_PATH)
add_custom_command(
  OUTPUT ${TENEBRYX_XINERAMA_DIR}/libXinerama.so.1
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TENEBRYX_XINERAMA_DIR}
  COMMAND ${TENEBRYX_NATIVE_CC} -O2 -Wall -Wextra -shared -fPIC -Wl,-soname,libXinerama.so.1
          -o ${TENEBRYX_XINERAMA_DIR}/libXinerama.so.1
          ${CMAKE_CURRENT_SOURCE_DIR}/support/xinerama_standin.c
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/support/xinerama_standin.c
  COMMENT "Building the stand-in libXinerama.so.1 (native)")
add_custom_target(standin_xinerama ALL DEPENDS ${TENEBRYX_XINERAMA_DIR}/libXinerama.so.1)

add_test(NAME monitors_standins_copy
         COMMAND ${CMAKE_COMMAND} -E copy_if_different ${TENEBRYX_STANDIN_DIR}/dxva2.dll
                 ${TENEBRYX_MONITORS_PREFIX}/drive_c/windows/system32/dxva2.dll)
set_tests_properties(monitors_standins_copy PROPERTIES
  FIXTURES_SETUP monitors_prefix FIXTURES_REQUIRED monitors_prefix_made LABELS windows)
# The prefix itself is made by the first session (which needs the display it starts).
add_test(NAME monitors_prefix_setup
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/support/monitors_session.sh ${TENEBRYX_WINE}
                 ${TENEBRYX_MONITORS_PREFIX} ${TENEBRYX_XINERAMA_DIR} 2304x800 cmd /c exit 0)
set_tests_properties(monitors_prefix_setup PROPERTIES
  FIXTURES_SETUP monitors_prefix_made LABELS windows TIMEOUT 300
  RESOURCE_LOCK monitors_prefix)

get_directory_property(tenebryx_all_tests TESTS)
foreach(test ${tenebryx_all_tests})
  if(test MATCHES "^(windows|e2e)_monitors_")
    set_tests_properties(${test} PROPERTIES FIXTURES_REQUIRED monitors_prefix)
    set_property(TEST ${test} APPEND PROPERTY RESOURCE_LOCK monitors_prefix)
    add_dependencies(${test} standin_xinerama standin_dxva2 screens_helper)
  endif()
endforeach()
