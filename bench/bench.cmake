# Benchmark programs; built with the rest, run by bench/run.sh.
add_executable(bench_load_document ${CMAKE_SOURCE_DIR}/bench/load_document.cpp)
target_link_libraries(bench_load_document PRIVATE qorcore)
