# Writes the installer's list of what the uninstaller deletes: one Delete per
# file of the staging folder (and one RMDir per sub-folder, deepest first), so
# the uninstaller removes exactly what was installed, never a whole folder a
# user may have chosen to share with other files.
#   cmake -DSTAGE=<folder> -DOUTPUT=<file.nsh> -P UninstallList.cmake
file(GLOB_RECURSE files RELATIVE ${STAGE} ${STAGE}/*)
list(REMOVE_ITEM files corvane.clap) # installed into the CLAP folder, deleted there
list(SORT files)
set(text "")
set(folders "")
foreach(f IN LISTS files)
  string(REPLACE "/" "\\" name ${f})
  string(APPEND text "  Delete \"$INSTDIR\\${name}\"\n")
  get_filename_component(folder ${f} DIRECTORY)
  if(folder)
    list(APPEND folders ${folder})
  endif()
endforeach()
list(REMOVE_DUPLICATES folders)
list(SORT folders ORDER DESCENDING)
foreach(folder IN LISTS folders)
  string(REPLACE "/" "\\" name ${folder})
  string(APPEND text "  RMDir \"$INSTDIR\\${name}\"\n")
endforeach()
file(WRITE ${OUTPUT} "${text}")
