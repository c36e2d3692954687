# A program with the executable's own versions of the run-time library's errors, and only the
# floor that ends the program beside them (the tests' own helpers and GoogleTest bring the
# library's versions along), for windows/run_time_errors_test.cpp to run.
add_executable(run_time_errors_helper ${CMAKE_CURRENT_SOURCE_DIR}/support/run_time_errors_exe.cpp
               ${CMAKE_SOURCE_DIR}/src/app/run_time_errors_win32.cpp)
target_link_libraries(run_time_errors_helper PRIVATE tenebryx_base)
target_link_options(run_time_errors_helper PRIVATE -municode -static -static-libgcc
                    -static-libstdc++)
add_dependencies(windows_run_time_errors_test run_time_errors_helper)
