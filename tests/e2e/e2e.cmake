# End-to-end tests: the real binaries in a pseudo-terminal, read back
# through libvterm. Also the terminal benchmarks.
pkg_check_modules(QOR_VTERM IMPORTED_TARGET vterm)
if(QOR_VTERM_FOUND)
  add_executable(qor_terminal_demo ${CMAKE_SOURCE_DIR}/tests/e2e/TerminalDemo.cpp)
  target_link_libraries(qor_terminal_demo PRIVATE qorcore)

  file(GLOB QOR_E2E_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e/*.cpp)
  list(FILTER QOR_E2E_SOURCES EXCLUDE REGEX ".*/tests/e2e/TerminalDemo\\.cpp$")
  add_executable(qor_e2e_tests ${QOR_E2E_SOURCES})
  target_include_directories(qor_e2e_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/tests/e2e)
  target_link_libraries(qor_e2e_tests PRIVATE qorcore PkgConfig::QOR_VTERM GTest::gtest GTest::gtest_main)
  target_compile_definitions(qor_e2e_tests PRIVATE QOR_BINARY="$<TARGET_FILE:qor>"
                             QOR_TERMINAL_DEMO="$<TARGET_FILE:qor_terminal_demo>")
  add_dependencies(qor_e2e_tests qor qor_terminal_demo)
  if(TARGET demo)
    add_dependencies(qor_e2e_tests demo)  # the pictures' tests open the demo's
  endif()
  gtest_discover_tests(qor_e2e_tests DISCOVERY_TIMEOUT 60)

  # The terminal benchmark shares the pseudo-terminal harness.
  add_executable(bench_terminal_bytes ${CMAKE_SOURCE_DIR}/bench/terminal_bytes.cpp
                 ${CMAKE_SOURCE_DIR}/tests/e2e/PtyTerminal.cpp)
  target_include_directories(bench_terminal_bytes PRIVATE ${CMAKE_SOURCE_DIR}/tests/e2e)
  target_link_libraries(bench_terminal_bytes PRIVATE qorcore PkgConfig::QOR_VTERM)
  target_compile_definitions(bench_terminal_bytes PRIVATE QOR_BINARY="$<TARGET_FILE:qor>")
  add_dependencies(bench_terminal_bytes qor)
  add_executable(bench_blocks ${CMAKE_SOURCE_DIR}/bench/blocks.cpp ${CMAKE_SOURCE_DIR}/tests/e2e/PtyTerminal.cpp)
  target_include_directories(bench_blocks PRIVATE ${CMAKE_SOURCE_DIR}/tests/e2e)
  target_link_libraries(bench_blocks PRIVATE qorcore PkgConfig::QOR_VTERM)
  target_compile_definitions(bench_blocks PRIVATE QOR_BINARY="$<TARGET_FILE:qor>")
  add_dependencies(bench_blocks qor)
else()
  message(STATUS "libvterm not found: no end-to-end tests")
endif()

# The same in real emulators: xterm on a virtual X server of its own, in a
# label of their own ("x11"); each test skips itself where the tools are missing.
file(GLOB QOR_X11_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e/x11/*.cpp)
add_executable(qor_x11_tests ${QOR_X11_SOURCES})
target_include_directories(qor_x11_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/tests/e2e/x11)
target_link_libraries(qor_x11_tests PRIVATE qorcore GTest::gtest GTest::gtest_main)
target_compile_definitions(qor_x11_tests PRIVATE QOR_BINARY="$<TARGET_FILE:qor>")
add_dependencies(qor_x11_tests qor)
gtest_discover_tests(qor_x11_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS x11 TIMEOUT 90)
