# CPack, before packing: signs every program and library staged (ulovant.exe, the Qt DLLs, the
# plug-ins, the compiler's runtime DLLs), so that every package holds them signed. Each generator
# stages its own copy; the first signs each file and the others take that same signed file, so the
# NSIS installer, the MSI and the zip hold the same files, byte for byte. A signed copy is known by
# the unsigned file's contents; the copies of one signing command (the command and every file it
# names: a certificate renewed at the same path signs anew) share a folder, and a new command
# starts a new one.
file(GLOB_RECURSE binaries LIST_DIRECTORIES false
     ${CPACK_TEMPORARY_DIRECTORY}/*.exe ${CPACK_TEMPORARY_DIRECTORY}/*.dll)
if(NOT EXISTS ${CPACK_TEMPORARY_DIRECTORY}/ulovant.exe)
  message(FATAL_ERROR "No ulovant.exe staged in ${CPACK_TEMPORARY_DIRECTORY}")
endif()

set(ULOVANT_SIGN_COMMAND_FILE ${CPACK_ULOVANT_SIGN_COMMAND_FILE})
include(${ULOVANT_SIGN_COMMAND_FILE})
set(command_inputs ${ULOVANT_SIGN_COMMAND_FILE})
foreach(argument IN LISTS ulovant_sign_command)
  if(EXISTS "${argument}" AND NOT IS_DIRECTORY "${argument}")
    list(APPEND command_inputs "${argument}")
  endif()
endforeach()
set(command_key "")
foreach(input IN LISTS command_inputs)
  file(SHA256 "${input}" hash)
  string(APPEND command_key ${hash})
endforeach()
string(SHA256 command_key "${command_key}")

set(signed_dir ${CPACK_ULOVANT_SIGNED_DIR}/${command_key})
if(NOT IS_DIRECTORY ${signed_dir})
  file(REMOVE_RECURSE ${CPACK_ULOVANT_SIGNED_DIR})
  file(MAKE_DIRECTORY ${signed_dir})
endif()
foreach(binary IN LISTS binaries)
  file(SHA256 ${binary} hash)
  get_filename_component(extension ${binary} LAST_EXT)
  set(signed ${signed_dir}/${hash}${extension})
  if(NOT EXISTS ${signed})
    set(ULOVANT_SIGN_FILES ${signed_dir}/signing${extension})
    file(COPY_FILE ${binary} ${ULOVANT_SIGN_FILES})
    include(${CMAKE_CURRENT_LIST_DIR}/sign.cmake)
    file(RENAME ${ULOVANT_SIGN_FILES} ${signed})
  endif()
  file(COPY_FILE ${signed} ${binary})
endforeach()
