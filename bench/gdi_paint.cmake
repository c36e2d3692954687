# The full GDI paint of the main window under Wine: a timing loop of our own.
add_executable(gdi_paint_bench ${CMAKE_CURRENT_LIST_DIR}/gdi_paint_bench_win32.cpp)
target_link_libraries(gdi_paint_bench PRIVATE tenebryx_win32)
target_link_options(gdi_paint_bench PRIVATE -municode -static -static-libgcc -static-libstdc++)
