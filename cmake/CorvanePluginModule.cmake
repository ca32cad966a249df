# corvane_plugin_module(<target> NAME <file name> [SUFFIX <suffix>]
#                       [DIRECTORY <folder>] [RESOURCES <folder>])
# What every plug-in module shares: its file is <NAME><SUFFIX> (no "lib"
# prefix) in <DIRECTORY>; only the entry points the sources export are
# visible, the static libraries linked in stay private (a host loads other
# plug-ins built on other versions of them); the editor resources are copied
# into <RESOURCES>.
function(corvane_plugin_module target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "NAME;SUFFIX;DIRECTORY;RESOURCES" "")
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${arg_NAME} PREFIX ""
    C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  if(arg_SUFFIX)
    set_target_properties(${target} PROPERTIES SUFFIX ${arg_SUFFIX})
  endif()
  if(arg_DIRECTORY)
    set_target_properties(${target} PROPERTIES
      LIBRARY_OUTPUT_DIRECTORY ${arg_DIRECTORY} RUNTIME_OUTPUT_DIRECTORY ${arg_DIRECTORY})
  endif()
  target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL)
  if(arg_RESOURCES)
    corvane_copy_resources(${target} DESTINATION ${arg_RESOURCES})
  endif()
endfunction()
