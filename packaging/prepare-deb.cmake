# Run by CPack on the staged files before it builds the Debian package.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(usr "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr")

# The programs are stripped as Debian's own packages are (dh_strip): without
# debugging symbols, and without the compiler's .comment and .note sections.
foreach(program corvane corvane-render)
  if(EXISTS "${usr}/bin/${program}")
    execute_process(COMMAND strip --remove-section=.comment --remove-section=.note
                            "${usr}/bin/${program}"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()

# The plug-ins likewise, as dh_strip treats shared objects (their exported
# entry points stay).
foreach(module lib/lv2/corvane.lv2/corvane.so lib/lv2/corvane.lv2/corvane_ui.so
               lib/clap/corvane.clap lib/vst3/corvane.vst3/Contents/x86_64-linux/corvane.so)
  if(EXISTS "${usr}/${module}")
    execute_process(COMMAND strip --remove-section=.comment --remove-section=.note
                            --strip-unneeded "${usr}/${module}"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()

# The editor's font is the very file Debian ships in fonts-roboto-unhinted (the
# artwork script copies it from there), so the package links to it and depends
# on that package instead of carrying a second copy; the copy's licence text
# goes too, Debian's font package has it.
if(NOT EXISTS "${usr}/share/corvane/Roboto-Regular.ttf")
  message(FATAL_ERROR "prepare-deb: ${usr}/share/corvane/Roboto-Regular.ttf is not staged")
endif()
file(REMOVE "${usr}/share/corvane/Roboto-Regular.ttf"
     "${usr}/share/corvane/Roboto-LICENSE-Apache-2.0.txt")
file(CREATE_LINK "../fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf"
     "${usr}/share/corvane/Roboto-Regular.ttf" SYMBOLIC)

# The LV2 editor's bitmaps and font are the ones in /usr/share/corvane, which
# the package always holds: the bundle links its resources folder there
# instead of carrying a second copy.
set(bundle_resources "${usr}/lib/lv2/corvane.lv2/resources")
if(IS_DIRECTORY "${bundle_resources}")
  file(REMOVE_RECURSE "${bundle_resources}")
  file(CREATE_LINK "../../../share/corvane" "${bundle_resources}" SYMBOLIC)
endif()

# The VST3 bundle's bitmaps and font likewise: each file in its Resources
# folder links to the same file in /usr/share/corvane, and the font's licence
# text goes as there (moduleinfo.json stays).
set(vst3_resources "${usr}/lib/vst3/corvane.vst3/Contents/Resources")
if(IS_DIRECTORY "${vst3_resources}")
  file(GLOB vst3_resource_files RELATIVE "${vst3_resources}" "${vst3_resources}/*")
  foreach(name IN LISTS vst3_resource_files)
    if(name STREQUAL "moduleinfo.json")
      continue()
    endif()
    file(REMOVE "${vst3_resources}/${name}")
    if(EXISTS "${usr}/share/corvane/${name}" OR IS_SYMLINK "${usr}/share/corvane/${name}")
      file(CREATE_LINK "../../../../../share/corvane/${name}" "${vst3_resources}/${name}" SYMBOLIC)
    endif()
  endforeach()
endif()
