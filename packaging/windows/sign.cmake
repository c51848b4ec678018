# Signs each file of ULOVANT_SIGN_FILES in place with the release's signing command, read from
# ULOVANT_SIGN_COMMAND_FILE, the file's path added last. Run as
# `cmake -DULOVANT_SIGN_COMMAND_FILE=... -DULOVANT_SIGN_FILES=<file> -P sign.cmake` or included.
include(${ULOVANT_SIGN_COMMAND_FILE})
foreach(file IN LISTS ULOVANT_SIGN_FILES)
  execute_process(COMMAND ${ulovant_sign_command} ${file} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Signing ${file} failed (${result})")
  endif()
endforeach()
