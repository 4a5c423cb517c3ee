# The till's benchmark: the real quick-sale form offscreen on a synthetic shop, so it links what the
# form tests link, and the benchmarks' harness for its checks. Not part of the default build: the
# `bench` target builds it with the others, and scripts/bench runs it.
if(NOT TARGET pelmora_benchharness)
  return()
endif()
add_executable(bench_quicksale EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/bench_quicksale.cpp)
target_link_libraries(bench_quicksale PRIVATE pelmora_testsupport pelmora_benchharness)
# The company it makes comes from the laid-out program folder's template.
add_dependencies(bench_quicksale program_folder)
add_dependencies(bench bench_quicksale)
