# Extra build lines of the document tool: its installation beside qor and
# the command-line test over the demo set.
if(TARGET qordoc)
  install(TARGETS qordoc RUNTIME DESTINATION bin)
  function(qordoc_cli_tests)
    if(QOR_TESTS)
      add_test(NAME qordoc_cli
               COMMAND sh ${CMAKE_SOURCE_DIR}/tests/tools/qordoc_cli_test.sh $<TARGET_FILE:qordoc>
                       ${CMAKE_SOURCE_DIR}/demo ${CMAKE_BINARY_DIR}/qordoc_cli_test)
    endif()
  endfunction()
  cmake_language(DEFER CALL qordoc_cli_tests)
endif()
