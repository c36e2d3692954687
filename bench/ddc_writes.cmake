# Writes to a stand-in monitor's memory in a minute of a fast-changing video (Auto) and in a
# quick drag (Manual). Needs the stand-in DLLs of the tests, so only with the tests.
if(TARGET tenebryx_test_support)
  add_executable(ddc_writes_bench ${CMAKE_CURRENT_LIST_DIR}/ddc_writes_bench_win32.cpp)
  target_link_libraries(ddc_writes_bench PRIVATE tenebryx_test_support)
  target_link_options(ddc_writes_bench PRIVATE -municode -static -static-libgcc -static-libstdc++)
  add_dependencies(ddc_writes_bench standin_dxva2 standin_nvapi)
endif()
