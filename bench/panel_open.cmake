# Opening the panel at the tray icon under Wine: from the click to its first full frame.
add_executable(panel_open_bench ${CMAKE_CURRENT_LIST_DIR}/panel_open_bench_win32.cpp)
target_link_libraries(panel_open_bench PRIVATE tenebryx_win32)
target_link_options(panel_open_bench PRIVATE -municode -static -static-libgcc -static-libstdc++)
