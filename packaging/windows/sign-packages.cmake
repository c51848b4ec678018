# CPack, after packing: signs the installers (the zip is no signed format; the program in it is).
set(ULOVANT_SIGN_FILES ${CPACK_PACKAGE_FILES})
list(FILTER ULOVANT_SIGN_FILES INCLUDE REGEX "\\.(exe|msi)$")
include(${CPACK_ULOVANT_SIGN_SCRIPT})
