# The Windows product: the platform's settings for every floor, the executable and its
# resources.
target_compile_definitions(tenebryx_base PUBLIC UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
                                                _WIN32_WINNT=0x0A00 WINVER=0x0A00)
# Only libraries Windows always takes from the system directory are imported; every other one
# is loaded at run time through base/system_library.h (the import test reads the executable).
# shell32, ole32 and oleaut32 are loaded there too, on first use (base/late_libraries_win32.h):
# nothing needs them before the window shows, and imported they lengthen every start. Not
# linking them keeps a direct call from bringing the import back.
target_link_libraries(tenebryx_base PUBLIC user32 gdi32 advapi32 uuid)
# The tests and benchmarks link the whole program but its entry point.
add_library(tenebryx_win32 INTERFACE)
target_link_libraries(tenebryx_win32 INTERFACE tenebryx_core)

file(GLOB TENEBRYX_RESOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*.rc)
configure_file(${CMAKE_SOURCE_DIR}/assets/version.rc.in ${CMAKE_BINARY_DIR}/version.rc @ONLY)
list(APPEND TENEBRYX_RESOURCES ${CMAKE_BINARY_DIR}/version.rc)
# The executable's icon, in every size Windows asks for, made from the artwork at build time.
find_program(TENEBRYX_CONVERT NAMES convert REQUIRED)
set(TENEBRYX_ICO ${CMAKE_BINARY_DIR}/tenebryx.ico)
add_custom_command(
  OUTPUT ${TENEBRYX_ICO}
  COMMAND ${TENEBRYX_CONVERT} ${CMAKE_SOURCE_DIR}/assets/tenebryx.png -background none
          -filter Lanczos -define icon:auto-resize=256,64,48,40,32,24,20,16 ${TENEBRYX_ICO}
  DEPENDS ${CMAKE_SOURCE_DIR}/assets/tenebryx.png
  COMMENT "Making tenebryx.ico from the artwork")
# The executable holds the same images as PNG entries (the .ico above is the installer's).
set(TENEBRYX_ICON_SIZES 256 64 48 40 32 24 20 16)
string(JOIN "," TENEBRYX_ICON_SIZES_TEXT ${TENEBRYX_ICON_SIZES})
set(TENEBRYX_ICON_DIR ${CMAKE_BINARY_DIR}/app_icon)
set(TENEBRYX_ICON_COMMANDS COMMAND ${CMAKE_COMMAND} -E make_directory ${TENEBRYX_ICON_DIR})
# The largest is the artwork as drawn, byte for byte (cmake/icon_resource.cmake checks its size):
# the program decodes it for its windows and the tray, where the others are made from it.
foreach(size ${TENEBRYX_ICON_SIZES})
  if(size EQUAL 256)
    list(APPEND TENEBRYX_ICON_COMMANDS COMMAND ${CMAKE_COMMAND} -E copy
         ${CMAKE_SOURCE_DIR}/assets/tenebryx.png ${TENEBRYX_ICON_DIR}/icon_${size}.png)
  else()
    list(APPEND TENEBRYX_ICON_COMMANDS
      COMMAND ${TENEBRYX_CONVERT} ${CMAKE_SOURCE_DIR}/assets/tenebryx.png -background none
              -filter Lanczos -resize ${size}x${size} -define png:exclude-chunks=date,time
              png32:${TENEBRYX_ICON_DIR}/icon_${size}.png)
  endif()
endforeach()
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/app_icon.rc
  ${TENEBRYX_ICON_COMMANDS}
  COMMAND ${CMAKE_COMMAND} -DDIR=${TENEBRYX_ICON_DIR} -DSIZES=${TENEBRYX_ICON_SIZES_TEXT}
          -DOUTPUT=${CMAKE_BINARY_DIR}/app_icon.rc -P ${CMAKE_SOURCE_DIR}/cmake/icon_resource.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/assets/tenebryx.png ${CMAKE_SOURCE_DIR}/cmake/icon_resource.cmake
  COMMENT "Making the executable's icon from the artwork")
list(APPEND TENEBRYX_RESOURCES ${CMAKE_BINARY_DIR}/app_icon.rc)
enable_language(RC)
# The manifest is included by path from its resource script.
set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -I${CMAKE_SOURCE_DIR}/assets -I${CMAKE_BINARY_DIR}")
add_executable(tenebryx WIN32 ${CMAKE_SOURCE_DIR}/src/app/main_win32.cpp
                              ${CMAKE_SOURCE_DIR}/src/app/run_time_errors_win32.cpp
                              ${TENEBRYX_RESOURCES})
target_link_libraries(tenebryx PRIVATE tenebryx_win32)
target_compile_options(tenebryx PRIVATE -fno-exceptions)
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/app/run_time_errors_win32.cpp
                            PROPERTIES COMPILE_OPTIONS -fexceptions)
target_link_options(tenebryx PRIVATE -municode -static -static-libgcc -static-libstdc++)
# libstdc++'s default terminate handler is its verbose one, which prints the exception's type
# through a name demangler (~45 KB) to a standard error a windowed program does not have. The
# program's own handler (base/guard.h) takes its place from the first instruction on, so the
# verbose one and the demangler are never linked.
target_link_options(tenebryx PRIVATE
  -Wl,--defsym,_ZN9__gnu_cxx27__verbose_terminate_handlerEv=tenebryx_terminate)
# Sections start on page boundaries in the file too, so a loader can map them from the file
# (shared with the file cache) instead of reading them into memory of the process's own: Wine
# copies every section of an image whose sections are packed tighter.
target_link_options(tenebryx PRIVATE -Wl,--file-alignment,0x1000)
if(CMAKE_BUILD_TYPE STREQUAL "Release" OR CMAKE_BUILD_TYPE STREQUAL "MinSizeRel")
  target_link_options(tenebryx PRIVATE -s)
endif()
# The release build keeps only the functions and data the program reaches: each in a section
# of its own, and the linker drops the sections nothing refers to. The program asks no object
# its type at run time (no dynamic_cast, no typeid), so it is built without the type
# descriptions that would otherwise name every function object a std::function holds (~35 KB
# of mangled names); exceptions keep theirs. The tests use them, so their build keeps them.
#
# GCC's interprocedural scalar replacement gives an inline function that a file calls with
# fewer or narrower arguments (a copy of the settings, a string's append) a private copy in
# that file, with its own signature, which the linker cannot share with the other files' copies:
# ~24 KB of copies of the same functions. Without it the one shared copy is kept.
if(CMAKE_BUILD_TYPE STREQUAL "MinSizeRel")
  target_compile_options(tenebryx_base PUBLIC -ffunction-sections -fdata-sections -fno-rtti
                                              -fno-ipa-sra)
  target_link_options(tenebryx PRIVATE -Wl,--gc-sections)
endif()

# The installer (NSIS): per user, with a Start-menu shortcut, an entry in Installed apps and an
# uninstaller. Built beside the executable, where the tests run it.
find_program(TENEBRYX_MAKENSIS NAMES makensis)
if(TENEBRYX_MAKENSIS)
  set(TENEBRYX_SETUP ${CMAKE_BINARY_DIR}/tenebryx-setup.exe)
  add_custom_command(
    OUTPUT ${TENEBRYX_SETUP}
    COMMAND ${TENEBRYX_MAKENSIS} -V2 -DEXE=$<TARGET_FILE:tenebryx> -DICON=${TENEBRYX_ICO}
            -DVERSION=${PROJECT_VERSION} -DOUTFILE=${TENEBRYX_SETUP}
            ${CMAKE_SOURCE_DIR}/installer/tenebryx.nsi
    DEPENDS tenebryx ${TENEBRYX_ICO} ${CMAKE_SOURCE_DIR}/installer/tenebryx.nsi
    COMMENT "Building the installer")
  add_custom_target(installer ALL DEPENDS ${TENEBRYX_SETUP})
endif()
