# One screen sample at the primary screen's size, and the engine's CPU use in automatic mode.
add_executable(scene_sample_bench ${CMAKE_CURRENT_LIST_DIR}/scene_sample_bench_win32.cpp)
target_link_libraries(scene_sample_bench PRIVATE tenebryx_win32)
target_link_options(scene_sample_bench PRIVATE -municode -static -static-libgcc -static-libstdc++)
