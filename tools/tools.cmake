# Extra build lines of the document tool: its installation beside qor, the
# command-line test over the demo set and the browser test of its export.
if(TARGET qordoc)
  install(TARGETS qordoc RUNTIME DESTINATION bin)
  function(qordoc_cli_tests)
    if(QOR_TESTS)
      add_test(NAME qordoc_cli
               COMMAND sh ${CMAKE_SOURCE_DIR}/tests/tools/qordoc_cli_test.sh $<TARGET_FILE:qordoc>
                       ${CMAKE_SOURCE_DIR}/demo ${CMAKE_BINARY_DIR}/qordoc_cli_test)
      # The exported demo, validated by tidy and clicked through in headless
      # Chromium; skipped (77) only where those are not installed.
      find_package(Python3 COMPONENTS Interpreter)
      if(Python3_Interpreter_FOUND)
        add_test(NAME qordoc_browser
                 COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/tools/qordoc_browser_test.py
                         $<TARGET_FILE:qordoc> ${CMAKE_SOURCE_DIR}/demo ${CMAKE_BINARY_DIR}/qordoc_browser_test)
        set_tests_properties(qordoc_browser PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180)
      endif()
    endif()
  endfunction()
  cmake_language(DEFER CALL qordoc_cli_tests)
endif()
