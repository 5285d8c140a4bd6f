# Benchmark programs; built with the rest, run by bench/run.sh.
add_executable(bench_load_document ${CMAKE_SOURCE_DIR}/bench/load_document.cpp)
target_link_libraries(bench_load_document PRIVATE qor_doubles qorcore)
# A program in a pseudo-terminal: first screen, page steps, idle CPU.
add_executable(bench_pty ${CMAKE_SOURCE_DIR}/bench/pty_timing.cpp)

if(QOR_GIFLIB AND QOR_GIFLIB_INCLUDE)
  add_executable(bench_gif_decode ${CMAKE_SOURCE_DIR}/bench/gif_decode.cpp)
  target_include_directories(bench_gif_decode PRIVATE ${QOR_GIFLIB_INCLUDE} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(bench_gif_decode PRIVATE qor_doubles qorcore ${QOR_GIFLIB})
endif()

if(QOR_GIFLIB AND QOR_GIFLIB_INCLUDE)
  # Picture bytes on a terminal beside their peers; bench/terminal_bytes.sh runs it.
  add_executable(bench_picture_bytes ${CMAKE_SOURCE_DIR}/bench/picture_bytes.cpp)
  target_include_directories(bench_picture_bytes PRIVATE ${QOR_GIFLIB_INCLUDE})
  target_link_libraries(bench_picture_bytes PRIVATE qor_terminal PNG::PNG ${QOR_GIFLIB})
endif()
