# Start-up under Wine: from the start of tenebryx.exe to its window on the screen, against the
# smallest program with one window, with the moments between (run it from the build folder).
add_executable(startup_bench ${CMAKE_CURRENT_LIST_DIR}/startup_bench_win32.cpp)
target_compile_definitions(startup_bench PRIVATE UNICODE _UNICODE)
target_link_options(startup_bench PRIVATE -municode -static -static-libgcc -static-libstdc++)
