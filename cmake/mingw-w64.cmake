# Cross-compiles tallivox.exe for 64-bit Windows with mingw-w64 (the program links statically, so
# it runs on a bare Windows); the tests run it under wine. The posix thread model gives
# std::thread; the program's -static links its thread library in, so that it still needs
# nothing beyond the system's DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
find_program(WINE NAMES wine64 wine)
set(CMAKE_CROSSCOMPILING_EMULATOR ${WINE})
