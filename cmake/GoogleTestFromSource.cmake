# GoogleTest for a cross build: Debian's libgtest-dev ships the source in
# /usr/src/googletest, built here with the cross compiler. Provides the same
# targets find_package(GTest) does (GoogleTest defines the GTest:: aliases itself).
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
