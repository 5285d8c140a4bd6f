# The demo document set: built from demo/*.qds by qordoc into
# ${CMAKE_BINARY_DIR}/demo, main text QOR.ZXT, with the program-link script.
if(TARGET qordoc)
  set(QOR_DEMO_DIR ${CMAKE_BINARY_DIR}/demo)
  file(GLOB QOR_DEMO_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/demo/*.qds)
  list(SORT QOR_DEMO_SOURCES)
  add_custom_command(
    OUTPUT ${QOR_DEMO_DIR}/QOR.ZXT ${QOR_DEMO_DIR}/hallo.sh
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QOR_DEMO_DIR}
    # The program link's script first, so that the build finds what it names.
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/demo/hallo.sh ${QOR_DEMO_DIR}/hallo.sh
    COMMAND chmod 755 ${QOR_DEMO_DIR}/hallo.sh
    COMMAND qordoc build --werror -o ${QOR_DEMO_DIR} ${QOR_DEMO_SOURCES}
    DEPENDS qordoc ${QOR_DEMO_SOURCES} ${CMAKE_SOURCE_DIR}/demo/hallo.sh
    COMMENT "Building the demo document set in ${QOR_DEMO_DIR}"
    VERBATIM)
  add_custom_target(demo ALL DEPENDS ${QOR_DEMO_DIR}/QOR.ZXT ${QOR_DEMO_DIR}/hallo.sh)
endif()
