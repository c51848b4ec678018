# One INTERFACE target carries what every target of the project shares.
add_library(ulovant_common_config INTERFACE)
target_compile_features(ulovant_common_config INTERFACE cxx_std_20)
target_compile_definitions(ulovant_common_config INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  $<$<NOT:$<CONFIG:Debug>>:QT_NO_DEBUG_OUTPUT>)
if(MSVC)
  target_compile_options(ulovant_common_config INTERFACE /W4 /permissive- /Zc:__cplusplus)
else()
  target_compile_options(ulovant_common_config INTERFACE -Wall -Wextra -Wpedantic)
endif()

# The sanitizer build: every target under AddressSanitizer and UndefinedBehaviorSanitizer, any
# undefined behaviour fatal. -O1 keeps the run times of the suite bearable.
option(ULOVANT_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(ULOVANT_SANITIZE)
  set(ULOVANT_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 15)
    # clang 14 cannot compile a coroutine with the function-type check ("Cannot represent a
    # difference across sections").
    list(APPEND ULOVANT_SANITIZER_FLAGS -fno-sanitize=function)
  endif()
  target_compile_options(ulovant_common_config INTERFACE ${ULOVANT_SANITIZER_FLAGS} -fno-omit-frame-pointer -O1)
  target_link_options(ulovant_common_config INTERFACE ${ULOVANT_SANITIZER_FLAGS})
endif()

# Hardening. scripts/check-hardening reads the built binaries, so a flag that falls away is seen.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  # Position-independent executables, so that the whole program is placed at random.
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  target_compile_options(ulovant_common_config INTERFACE
    -fstack-protector-strong -fstack-clash-protection -fcf-protection)
  # Relocations read-only after start-up, every symbol bound at start, no executable stack.
  target_link_options(ulovant_common_config INTERFACE
    LINKER:-z,relro LINKER:-z,now LINKER:-z,noexecstack)
  # Checked string and memory functions need optimisation to work; level 3 where the compiler
  # knows sizes at run time. Not under the sanitizers, whose own checks the checked functions
  # would bypass.
  if(NOT ULOVANT_SANITIZE)
    include(CheckCXXSourceCompiles)
    check_cxx_source_compiles([[
      #if defined(__has_builtin)
      #  if !__has_builtin(__builtin_dynamic_object_size)
      #    error no __builtin_dynamic_object_size
      #  endif
      #else
      #  error no __has_builtin
      #endif
      int main() { return 0; }]] ULOVANT_HAS_DYNAMIC_OBJECT_SIZE)
    if(ULOVANT_HAS_DYNAMIC_OBJECT_SIZE)
      set(ULOVANT_FORTIFY_LEVEL 3)
    else()
      set(ULOVANT_FORTIFY_LEVEL 2)
    endif()
    target_compile_options(ulovant_common_config INTERFACE
      $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=${ULOVANT_FORTIFY_LEVEL}>)
  endif()
endif()
if(MINGW)
  # Windows builds: the stack protector, and the PE flags for address-space randomisation with high
  # entropy and for non-executable data (DEP).
  target_compile_options(ulovant_common_config INTERFACE -fstack-protector-strong)
  target_link_options(ulovant_common_config INTERFACE
    -fstack-protector-strong -Wl,--dynamicbase,--nxcompat,--high-entropy-va)
endif()
