# Drives a running tenebryx.exe for bench/automatic_modes.sh: selects modes with the mouse, shows
# still or moving pictures, times the overlay's reaction. Needs the test support (TENEBRYX_TESTS).
if(TARGET tenebryx_test_support)
  add_executable(automatic_modes_bench ${CMAKE_CURRENT_LIST_DIR}/automatic_modes_bench_win32.cpp)
  target_link_libraries(automatic_modes_bench PRIVATE tenebryx_test_support)
  target_link_options(automatic_modes_bench PRIVATE -municode -static -static-libgcc -static-libstdc++)
endif()
