# Run by CPack on the staged files before it builds the Debian package: the
# editor's font is the very file Debian ships in fonts-roboto-unhinted (the
# artwork script copies it from there), so the package links to it and depends
# on that package instead of carrying a second copy; the copy's licence text
# goes too, Debian's font package has it.
set(share "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/share")
if(NOT EXISTS "${share}/corvane/Roboto-Regular.ttf")
  message(FATAL_ERROR "link-system-font: ${share}/corvane/Roboto-Regular.ttf is not staged")
endif()
file(REMOVE "${share}/corvane/Roboto-Regular.ttf" "${share}/corvane/Roboto-LICENSE-Apache-2.0.txt")
file(CREATE_LINK "../fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf"
     "${share}/corvane/Roboto-Regular.ttf" SYMBOLIC)
