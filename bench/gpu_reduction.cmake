# The cost of averaging a screen-sized picture on the graphics device, and of the duplication
# sampler when the system refuses the duplication. Run under Wine: bench_gpu_reduction.exe
add_executable(bench_gpu_reduction ${CMAKE_CURRENT_LIST_DIR}/gpu_reduction_bench_win32.cpp)
target_link_libraries(bench_gpu_reduction PRIVATE tenebryx_win32 d3d11 dxgi)
target_link_options(bench_gpu_reduction PRIVATE -static -static-libgcc -static-libstdc++)
