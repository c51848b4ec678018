# CPack, after packing: signs the installers (the zip is no signed format; the program in it is).
set(ULOVANT_SIGN_FILES ${CPACK_PACKAGE_FILES})
list(FILTER ULOVANT_SIGN_FILES INCLUDE REGEX "\\.(exe|msi)$")
set(ULOVANT_SIGN_COMMAND_FILE ${CPACK_ULOVANT_SIGN_COMMAND_FILE})
include(${CMAKE_CURRENT_LIST_DIR}/sign.cmake)
