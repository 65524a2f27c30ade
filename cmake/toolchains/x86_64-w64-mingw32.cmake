# Cross build for 64-bit Windows with Debian's mingw-w64 compilers.
# The posix thread model gives std::thread and std::mutex, which the framework needs. The runtime
# (libgcc, libstdc++, winpthread) is linked statically, so the DLL and the executable need no
# files beside them.
#
# CORVANTIS_WINDOWS_PREFIX (optional) names the folder with the static PNG and JPEG libraries that
# scripts/windows/build-image-libs.sh installs.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CORVANTIS_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${CORVANTIS_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${CORVANTIS_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${CORVANTIS_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${CORVANTIS_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "Archiver")
set(CMAKE_RANLIB ${CORVANTIS_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "Ranlib")

# Pass the variable on to the compiler checks, which run in projects of their own.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CORVANTIS_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${CORVANTIS_MINGW_TRIPLE})
if(CORVANTIS_WINDOWS_PREFIX)
    list(APPEND CMAKE_FIND_ROOT_PATH ${CORVANTIS_WINDOWS_PREFIX})
endif()
# Libraries and headers come only from the Windows folders; programs (juceaide) from the build
# machine. JUCE's CMake package lies on the build machine too (pass its folder as JUCE_DIR).
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# -static keeps libgcc, libstdc++ and winpthread inside the binary; system DLLs stay import libraries.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
