# CPack, before packing: signs the staged ulovant.exe, so that every package holds it signed.
set(ULOVANT_SIGN_FILES ${CPACK_TEMPORARY_DIRECTORY}/ulovant.exe)
if(NOT EXISTS ${ULOVANT_SIGN_FILES})
  message(FATAL_ERROR "No ulovant.exe staged in ${CPACK_TEMPORARY_DIRECTORY}")
endif()
include(${CPACK_ULOVANT_SIGN_SCRIPT})
