# The window program the tests bring to the front for the rules about the program in front.
add_executable(front_window ${CMAKE_CURRENT_SOURCE_DIR}/support/front_window_exe.cpp)
target_link_libraries(front_window PRIVATE tenebryx_warnings)
target_compile_definitions(front_window PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
target_link_options(front_window PRIVATE -municode -static -static-libgcc -static-libstdc++)
add_dependencies(e2e_presence_test front_window)
