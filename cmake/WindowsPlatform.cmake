# Settings of the Windows build (see cmake/toolchain-mingw64.cmake).

# MinGW's C headers give M_PI and localtime_r only when asked; windows.h
# leaves std::min/max alone with NOMINMAX; the wide-character API; Windows 10.
add_compile_definitions(_USE_MATH_DEFINES _POSIX_THREAD_SAFE_FUNCTIONS=200112L NOMINMAX
                        UNICODE _UNICODE _WIN32_WINNT=0x0A00 WINVER=0x0A00)

# The static FreeType needs zlib after it on the link line, which CMake's
# FindFreetype does not say; the fixed-up target is the one the folders see.
find_package(ZLIB REQUIRED)
find_package(Freetype REQUIRED)
set_property(TARGET Freetype::Freetype APPEND PROPERTY INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)
