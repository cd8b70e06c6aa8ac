# Cross tool chain for 64-bit Windows with Debian's mingw-w64 (posix threads,
# so std::thread and std::mutex come from winpthreads).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KORVEX_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KORVEX_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KORVEX_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${KORVEX_MINGW_PREFIX}-windres)
set(CMAKE_AR ${KORVEX_MINGW_PREFIX}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${KORVEX_MINGW_PREFIX}-gcc-ranlib-posix CACHE FILEPATH "")

# The dependency cache (KORVEX_WINDOWS_DEPS, a list of install prefixes) is
# searched before the tool chain's own root; nothing is taken from the host.
set(CMAKE_FIND_ROOT_PATH $ENV{KORVEX_WINDOWS_DEPS} /usr/${KORVEX_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The Windows ABI keeps the stack 16-byte aligned only, and GCC for Windows
# does not realign it for 32-byte AVX values it spills there: the assembler
# writes every aligned vector move as an unaligned one, which is as fast on
# aligned data and cannot fault on the rest.
set(CMAKE_C_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")
set(CMAKE_CXX_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")
