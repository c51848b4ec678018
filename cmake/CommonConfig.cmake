# One INTERFACE target carries what every target of the project shares.
add_library(ulovant_common_config INTERFACE)
target_compile_features(ulovant_common_config INTERFACE cxx_std_20)
target_compile_definitions(ulovant_common_config INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  $<$<NOT:$<CONFIG:Debug>>:QT_NO_DEBUG_OUTPUT>)
if(MSVC)
  target_compile_options(ulovant_common_config INTERFACE /W4 /permissive- /Zc:__cplusplus)
else()
  target_compile_options(ulovant_common_config INTERFACE -Wall -Wextra -Wpedantic)
endif()
if(MINGW)
  # Windows builds: the stack protector, and the PE flags for address-space randomisation with high
  # entropy and for non-executable data (DEP).
  target_compile_options(ulovant_common_config INTERFACE -fstack-protector-strong)
  target_link_options(ulovant_common_config INTERFACE
    -fstack-protector-strong -Wl,--dynamicbase,--nxcompat,--high-entropy-va)
endif()
