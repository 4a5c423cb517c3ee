# The till's benchmark: the real quick-sale form offscreen on a synthetic shop, so it links what the
# form tests link. Not part of the default build: `cmake --build build --target bench_quicksale`.
add_executable(bench_quicksale EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/bench_quicksale.cpp)
target_link_libraries(bench_quicksale PRIVATE pelmora_testsupport)
