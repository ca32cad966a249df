# The bitmaps and the font the editor loads by file name, and the function
# every program and plug-in module that shows the editor copies them with;
# the factory songs of File > Open Example (made by
# tools/examples/make_examples.py) and the function the standalone programs
# copy them with.
set(CORVANE_RESOURCE_DIR ${PROJECT_SOURCE_DIR}/resources CACHE INTERNAL "Editor resources")
file(GLOB CORVANE_RESOURCE_FILES CONFIGURE_DEPENDS
  ${CORVANE_RESOURCE_DIR}/*.png ${CORVANE_RESOURCE_DIR}/*.ttf ${CORVANE_RESOURCE_DIR}/*.txt)
set(CORVANE_RESOURCE_FILES ${CORVANE_RESOURCE_FILES} CACHE INTERNAL "Editor resource files")
file(GLOB CORVANE_EXAMPLE_SONGS CONFIGURE_DEPENDS ${CORVANE_RESOURCE_DIR}/examples/*.corvane)
set(CORVANE_EXAMPLE_SONGS ${CORVANE_EXAMPLE_SONGS} CACHE INTERNAL "Factory songs")

# corvane_copy_resources(<target> [DESTINATION <folder>])
# Copies the editor resources into <folder> (default: next to the target's
# file, where corvaneResources() finds them) after the target is built.
function(corvane_copy_resources target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DESTINATION" "")
  if(NOT arg_DESTINATION)
    set(arg_DESTINATION $<TARGET_FILE_DIR:${target}>)
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${arg_DESTINATION}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CORVANE_RESOURCE_FILES} ${arg_DESTINATION}
    COMMAND_EXPAND_LISTS
    VERBATIM)
endfunction()

# corvane_copy_examples(<target> <folder>)
# Copies the factory songs into <folder>/examples (where example_songs::find
# looks beside the resources) before <target> is built, and again whenever a
# song changes, without relinking the target.
function(corvane_copy_examples target folder)
  add_custom_command(OUTPUT ${folder}/examples/.copied
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}/examples
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CORVANE_EXAMPLE_SONGS} ${folder}/examples
    COMMAND ${CMAKE_COMMAND} -E touch ${folder}/examples/.copied
    DEPENDS ${CORVANE_EXAMPLE_SONGS}
    VERBATIM)
  add_custom_target(${target}_examples DEPENDS ${folder}/examples/.copied)
  add_dependencies(${target} ${target}_examples)
endfunction()
