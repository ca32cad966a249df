# Writes the installer's lists of what the uninstaller deletes: one Delete per
# file of the staging folder (and one RMDir per sub-folder, deepest first), so
# the uninstaller removes exactly what was installed, never a whole folder a
# user may have chosen to share with other files. The VST3 bundle (the
# staging folder's corvane.vst3) is installed into the VST3 folder and listed
# for that folder in a second file.
# Its presets are installed a second time, into the all-users folder of VST3
# presets, and listed for that folder in a third file.
#   cmake -DSTAGE=<folder> -DOUTPUT=<file.nsh> -DOUTPUT_VST3=<file.nsh>
#         -DOUTPUT_PRESETS=<file.nsh> -P UninstallList.cmake
file(GLOB_RECURSE files RELATIVE ${STAGE} ${STAGE}/*)
list(REMOVE_ITEM files corvane.clap) # installed into the CLAP folder, deleted there
list(SORT files)

# Delete and RMDir lines for `files` (paths relative to the folder `root` stands for).
function(uninstall_lines root files out)
  set(text "")
  set(folders "")
  foreach(f IN LISTS files)
    string(REPLACE "/" "\\" name ${f})
    string(APPEND text "  Delete \"${root}\\${name}\"\n")
    get_filename_component(folder ${f} DIRECTORY)
    while(folder)
      list(APPEND folders ${folder})
      get_filename_component(folder ${folder} DIRECTORY)
    endwhile()
  endforeach()
  list(REMOVE_DUPLICATES folders)
  list(SORT folders ORDER DESCENDING)
  foreach(folder IN LISTS folders)
    string(REPLACE "/" "\\" name ${folder})
    string(APPEND text "  RMDir \"${root}\\${name}\"\n")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(program_files "")
set(vst3_files "")
foreach(f IN LISTS files)
  if(f MATCHES "^corvane\\.vst3/")
    list(APPEND vst3_files ${f})
  else()
    list(APPEND program_files ${f})
  endif()
endforeach()
uninstall_lines("$INSTDIR" "${program_files}" text)
file(WRITE ${OUTPUT} "${text}")
uninstall_lines("$COMMONFILES64\\VST3" "${vst3_files}" text)
file(WRITE ${OUTPUT_VST3} "${text}")

# The bundle's presets, installed a second time into the folder of presets for
# all users ($APPDATA with the shell's context set to all users).
set(preset_files "")
foreach(f IN LISTS vst3_files)
  if(f MATCHES "^corvane\\.vst3/Contents/Resources/Presets/([^/]+\\.vstpreset)$")
    list(APPEND preset_files "Velmora/Corvane/${CMAKE_MATCH_1}")
  endif()
endforeach()
uninstall_lines("$APPDATA\\VST3 Presets" "${preset_files}" text)
if(preset_files)
  string(APPEND text "  RMDir \"$APPDATA\\VST3 Presets\"\n")
endif()
file(WRITE ${OUTPUT_PRESETS} "${text}")
