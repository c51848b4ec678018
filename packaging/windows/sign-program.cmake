# CPack, before packing: signs the staged ulovant.exe, so that every package holds it signed. Each
# generator stages its own copy; the first signs it and the others take that same signed file, so
# the NSIS installer, the MSI and the zip hold one ulovant.exe, byte for byte. The signed copy is
# known by the program, the signing command and every file the command names (a certificate
# renewed at the same path signs anew).
set(staged ${CPACK_TEMPORARY_DIRECTORY}/ulovant.exe)
if(NOT EXISTS ${staged})
  message(FATAL_ERROR "No ulovant.exe staged in ${CPACK_TEMPORARY_DIRECTORY}")
endif()
set(ULOVANT_SIGN_COMMAND_FILE ${CPACK_ULOVANT_SIGN_COMMAND_FILE})
include(${ULOVANT_SIGN_COMMAND_FILE})
set(inputs ${staged} ${ULOVANT_SIGN_COMMAND_FILE})
foreach(argument IN LISTS ulovant_sign_command)
  if(EXISTS "${argument}" AND NOT IS_DIRECTORY "${argument}")
    list(APPEND inputs "${argument}")
  endif()
endforeach()
set(key "")
foreach(input IN LISTS inputs)
  file(SHA256 "${input}" hash)
  string(APPEND key ${hash})
endforeach()
string(SHA256 key "${key}")

set(signed ${CPACK_ULOVANT_SIGNED_DIR}/ulovant-${key}.exe)
if(NOT EXISTS ${signed})
  file(REMOVE_RECURSE ${CPACK_ULOVANT_SIGNED_DIR})
  file(MAKE_DIRECTORY ${CPACK_ULOVANT_SIGNED_DIR})
  set(ULOVANT_SIGN_FILES ${CPACK_ULOVANT_SIGNED_DIR}/signing.exe)
  file(COPY_FILE ${staged} ${ULOVANT_SIGN_FILES})
  include(${CMAKE_CURRENT_LIST_DIR}/sign.cmake)
  file(RENAME ${ULOVANT_SIGN_FILES} ${signed})
endif()
file(COPY_FILE ${signed} ${staged})
