# Cross build for 64-bit Windows with MinGW-w64 (Debian: g++-mingw-w64-x86-64
# and mingw-w64). The programs are linked statically, so they need no DLL
# beside them; the tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(WEBTALLY_MINGW_TRIPLET x86_64-w64-mingw32)

# The -posix flavour of the compiler, where there is one, has the C++
# threads GoogleTest uses.
find_program(CMAKE_CXX_COMPILER NAMES ${WEBTALLY_MINGW_TRIPLET}-g++-posix ${WEBTALLY_MINGW_TRIPLET}-g++ REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${WEBTALLY_MINGW_TRIPLET}-gcc-posix ${WEBTALLY_MINGW_TRIPLET}-gcc REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${WEBTALLY_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${WEBTALLY_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Tests and test discovery run the .exe files through Wine.
find_program(WEBTALLY_WINE NAMES wine64 wine)
if(WEBTALLY_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${WEBTALLY_WINE})
endif()
