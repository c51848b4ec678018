# Release signing: with ULOVANT_SIGN_COMMAND set, cpack signs every program and DLL it packs (ours,
# Qt's, the plug-ins, the compiler's runtime) before packing, the uninstaller as NSIS writes it, and
# the installers (NSIS and MSI) after packing. The command gets the file's path as its last argument
# and signs that file in place; a failure stops cpack.
# Examples in the README ("Signing a release").

set(ULOVANT_SIGN_COMMAND "" CACHE STRING
  "Command (a CMake list) that signs, in place, the file whose path is added last; empty: no signing")

if(ULOVANT_SIGN_COMMAND)
  set(CPACK_ULOVANT_SIGN_COMMAND_FILE ${CMAKE_BINARY_DIR}/packaging/sign-command.cmake)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/sign-command.cmake.in ${CPACK_ULOVANT_SIGN_COMMAND_FILE} @ONLY)
  set(CPACK_ULOVANT_SIGNED_DIR ${CMAKE_BINARY_DIR}/packaging/signed)
  set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/sign-binaries.cmake)
  set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/sign-packages.cmake)
  # NSIS writes the uninstaller inside the installer; it is signed before it is packed.
  string(APPEND CPACK_NSIS_DEFINES "\n  !uninstfinalize '\"${CMAKE_COMMAND}\" "
    "\"-DULOVANT_SIGN_COMMAND_FILE=${CPACK_ULOVANT_SIGN_COMMAND_FILE}\" \"-DULOVANT_SIGN_FILES=%1\" "
    "-P \"${CMAKE_CURRENT_LIST_DIR}/sign.cmake\"'")
endif()
