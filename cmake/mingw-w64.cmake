# Cross toolchain for the Windows builders TMB.exe and tmb.exe: Debian's mingw-w64 for 64-bit
# Windows (the posix-thread flavour; a 32-bit program would need Wine's i386 packages).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TMB_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TMB_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TMB_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TMB_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TMB_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Wide API everywhere; one exe with no DLL beyond Windows' own.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -s")
