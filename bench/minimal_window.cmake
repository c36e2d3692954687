# The baseline for the memory figure (bench/memory.sh).
add_executable(minimal_window WIN32 ${CMAKE_CURRENT_LIST_DIR}/minimal_window_win32.cpp)
target_compile_definitions(minimal_window PRIVATE UNICODE _UNICODE)
target_link_options(minimal_window PRIVATE -municode -static -static-libgcc -static-libstdc++)
