# Benchmark programs; built with the rest, run by bench/run.sh.
add_executable(bench_load_document ${CMAKE_SOURCE_DIR}/bench/load_document.cpp)
target_link_libraries(bench_load_document PRIVATE qor_doubles qorcore)
# A program in a pseudo-terminal: first screen, page steps, idle CPU.
add_executable(bench_pty ${CMAKE_SOURCE_DIR}/bench/pty_timing.cpp)

if(QOR_GIFLIB AND QOR_GIFLIB_INCLUDE)
  add_executable(bench_gif_decode ${CMAKE_SOURCE_DIR}/bench/gif_decode.cpp)
  target_include_directories(bench_gif_decode PRIVATE ${QOR_GIFLIB_INCLUDE} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(bench_gif_decode PRIVATE qor_doubles qorcore ${QOR_GIFLIB})
  # Wuffs is a peer of the benchmark only, never part of the program: a build
  # of it that the user points to (bench/decode.sh passes WUFFS_DIR on), a
  # directory with its single-file release wuffs-v0.4.c, used as a header,
  # and libwuffs.a made from it with its GIF decoder.
  set(QOR_WUFFS_DIR "" CACHE PATH "A Wuffs build for bench_gif_decode (wuffs-v0.4.c and libwuffs.a)")
  if(QOR_WUFFS_DIR AND EXISTS ${QOR_WUFFS_DIR}/wuffs-v0.4.c AND EXISTS ${QOR_WUFFS_DIR}/libwuffs.a)
    target_include_directories(bench_gif_decode SYSTEM PRIVATE ${QOR_WUFFS_DIR})
    target_link_libraries(bench_gif_decode PRIVATE ${QOR_WUFFS_DIR}/libwuffs.a)
    target_compile_definitions(bench_gif_decode PRIVATE QOR_HAVE_WUFFS=1)
  elseif(QOR_WUFFS_DIR)
    message(WARNING "QOR_WUFFS_DIR ${QOR_WUFFS_DIR} holds no wuffs-v0.4.c and libwuffs.a: the Wuffs peer is left out")
  endif()
endif()

if(QOR_GIFLIB AND QOR_GIFLIB_INCLUDE)
  # Picture bytes on a terminal beside their peers; bench/terminal_bytes.sh runs it.
  add_executable(bench_picture_bytes ${CMAKE_SOURCE_DIR}/bench/picture_bytes.cpp)
  target_include_directories(bench_picture_bytes PRIVATE ${QOR_GIFLIB_INCLUDE})
  target_link_libraries(bench_picture_bytes PRIVATE qor_terminal PNG::PNG ${QOR_GIFLIB})
endif()
