# Only QCoro's header-only parts are used (its Task and its QFuture awaiter), so no QCoro library
# is linked: the headers of any QCoro 0.8 or newer will do, whatever system they were built for.
# Where QCoro is installed as a CMake package (Linux distributions, vcpkg) its header target is
# used; otherwise QCORO_INCLUDE_DIR (found below the prefix path) names the folder that holds
# qcoro/qcorotask.h. C++20 turns coroutines on by itself in every supported compiler.
find_package(QCoro6Coro 0.8 QUIET)
if(NOT TARGET QCoro6::Coro)
  find_path(QCORO_INCLUDE_DIR qcoro/qcorotask.h PATH_SUFFIXES include/qcoro6 qcoro6 REQUIRED)
  add_library(QCoro6::Coro INTERFACE IMPORTED)
  set_target_properties(QCoro6::Coro PROPERTIES INTERFACE_INCLUDE_DIRECTORIES
    "${QCORO_INCLUDE_DIR};${QCORO_INCLUDE_DIR}/qcoro;${QCORO_INCLUDE_DIR}/QCoro")
endif()
