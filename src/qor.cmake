# Extra build lines of the pictures subsystem.

# The code page 437 bitmap fonts of the graphics library's text output,
# embedded from Debian's console-setup fonts when they are installed. Without
# them the arrays stay empty and the program looks for the fonts at run time.
set(QOR_FONT_INC ${CMAKE_BINARY_DIR}/generated/ConsoleFontData.inc)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/generated)
set(QOR_FONT_TEXT "// Generated at configure time from the installed console fonts.\n")
foreach(height 8 14 16)
  set(font /usr/share/consolefonts/Uni2-VGA${height}.psf.gz)
  set(hex "")
  if(EXISTS ${font})
    execute_process(COMMAND gzip -dc ${font}
                    OUTPUT_FILE ${CMAKE_BINARY_DIR}/generated/Uni2-VGA${height}.psf
                    RESULT_VARIABLE gzip_result ERROR_QUIET)
    if(gzip_result EQUAL 0)
      file(READ ${CMAKE_BINARY_DIR}/generated/Uni2-VGA${height}.psf hex HEX)
    endif()
  endif()
  string(LENGTH "${hex}" hex_length)
  if(hex_length GREATER 0)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(APPEND QOR_FONT_TEXT "inline constexpr unsigned char kEmbeddedPsf${height}[] = {${bytes}};\n")
  else()
    string(APPEND QOR_FONT_TEXT "inline constexpr unsigned char kEmbeddedPsf${height}[] = {0};\n")
    message(STATUS "Console font Uni2-VGA${height} not found; it is looked for at run time")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${font})
endforeach()
file(WRITE ${QOR_FONT_INC}.new "${QOR_FONT_TEXT}")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${QOR_FONT_INC}.new ${QOR_FONT_INC})

# giflib serves the tests and the benchmark as the reference decoder. The
# test target is defined after this file is read, hence the deferred call.
find_library(QOR_GIFLIB gif)
find_path(QOR_GIFLIB_INCLUDE gif_lib.h)
function(qor_pictures_targets)
  if(QOR_GIFLIB AND QOR_GIFLIB_INCLUDE AND TARGET qor_tests)
    target_link_libraries(qor_tests PRIVATE ${QOR_GIFLIB})
    target_include_directories(qor_tests PRIVATE ${QOR_GIFLIB_INCLUDE})
    target_compile_definitions(qor_tests PRIVATE QOR_HAVE_GIFLIB=1)
  endif()
endfunction()
cmake_language(DEFER CALL qor_pictures_targets)
