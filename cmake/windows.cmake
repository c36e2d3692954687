# The Windows product: the platform layer, the executable and its resources.
add_library(tenebryx_win32 STATIC ${TENEBRYX_WIN32_SOURCES})
target_link_libraries(tenebryx_win32 PUBLIC tenebryx_core)
target_compile_definitions(tenebryx_win32 PUBLIC UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
                                                 _WIN32_WINNT=0x0A00 WINVER=0x0A00)
target_link_libraries(tenebryx_win32 PUBLIC user32 gdi32 advapi32 shell32 ole32 oleaut32
                                            windowscodecs dwmapi uuid)
# Sampling the picture through the system's duplication of the screen.
target_link_libraries(tenebryx_win32 PUBLIC d3d11 dxgi)

file(GLOB TENEBRYX_RESOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*.rc)
configure_file(${CMAKE_SOURCE_DIR}/assets/version.rc.in ${CMAKE_BINARY_DIR}/version.rc @ONLY)
list(APPEND TENEBRYX_RESOURCES ${CMAKE_BINARY_DIR}/version.rc)
enable_language(RC)
# The manifest is included by path from its resource script.
set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -I${CMAKE_SOURCE_DIR}/assets")
add_executable(tenebryx WIN32 ${CMAKE_SOURCE_DIR}/src/app/main_win32.cpp ${TENEBRYX_RESOURCES})
target_link_libraries(tenebryx PRIVATE tenebryx_win32)
target_link_options(tenebryx PRIVATE -municode -static -static-libgcc -static-libstdc++)
if(CMAKE_BUILD_TYPE STREQUAL "Release" OR CMAKE_BUILD_TYPE STREQUAL "MinSizeRel")
  target_link_options(tenebryx PRIVATE -s)
endif()
