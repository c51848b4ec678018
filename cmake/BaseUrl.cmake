# The backend's root, compiled into the client. The default is the loopback demo backend that
# scripts/demo starts; a release build sets the operator's https URL.
set(ULOVANT_BASE_URL "http://127.0.0.1:8471" CACHE STRING "Backend base URL: scheme and host, no trailing /")

if(ULOVANT_BASE_URL MATCHES "/$")
  message(FATAL_ERROR "ULOVANT_BASE_URL must not end with '/': ${ULOVANT_BASE_URL}")
endif()
if(NOT ULOVANT_BASE_URL MATCHES "^https://")
  # Plain http is only acceptable when it never leaves this machine.
  if(NOT ULOVANT_BASE_URL MATCHES "^http://(127\\.[0-9]+\\.[0-9]+\\.[0-9]+|localhost|\\[::1\\])(:[0-9]+)?$")
    message(FATAL_ERROR "ULOVANT_BASE_URL must be https unless its host is loopback: ${ULOVANT_BASE_URL}")
  endif()
endif()
