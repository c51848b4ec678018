# The Windows release: ulovant.exe in one folder with the Qt libraries and plugins it loads and the
# compiler's runtime, laid out as Qt looks for plugins next to the program (platforms/, styles/,
# tls/, imageformats/). `cpack` packs that folder as an NSIS installer, a zip and, where Debian's
# wixl is found, an MSI; with ULOVANT_SIGN_COMMAND set it signs every program and DLL it packs and
# the installers.

if(MINGW)
  # cpack strips the program as it installs it, and strip writes the time it runs into the PE
  # header unless SOURCE_DATE_EPOCH gives one: the link's time, so that every package holds the
  # same ulovant.exe.
  install(CODE "file(TIMESTAMP \"$<TARGET_FILE:ulovant>\" linked \"%s\" UTC)
set(ENV{SOURCE_DATE_EPOCH} \${linked})")
endif()
install(TARGETS ulovant RUNTIME DESTINATION .)

foreach(module Core Gui Widgets Network Concurrent)
  install(IMPORTED_RUNTIME_ARTIFACTS Qt6::${module} DESTINATION .)
endforeach()

# The window system, the native look, TLS through Schannel, and the picture formats of prize
# pictures (PNG is built into Qt Gui).
set(ULOVANT_QT_PLUGINS
  QWindowsIntegrationPlugin QWindowsVistaStylePlugin QSchannelBackendPlugin
  QJpegPlugin QGifPlugin QICOPlugin)
foreach(plugin ${ULOVANT_QT_PLUGINS})
  if(NOT TARGET Qt6::${plugin})
    message(FATAL_ERROR "The Qt plugin ${plugin} is missing from this Qt; the release needs it")
  endif()
  get_target_property(plugin_type Qt6::${plugin} QT_PLUGIN_TYPE)
  install(IMPORTED_RUNTIME_ARTIFACTS Qt6::${plugin} DESTINATION ${plugin_type})
endforeach()

if(MINGW)
  # Qt's DLLs and the program share the compiler's C++ runtime; the stack protector has its own.
  foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll libssp-0.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE dll_path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${dll_path}" OR NOT EXISTS "${dll_path}")
      message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${dll} is")
    endif()
    install(FILES ${dll_path} DESTINATION .)
  endforeach()
else()
  set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION .)
  include(InstallRequiredSystemLibraries)
endif()

install(FILES ${CMAKE_SOURCE_DIR}/src/assets/fonts/LICENSE-MaterialIcons.txt DESTINATION licenses)

set(CPACK_GENERATOR NSIS ZIP)
# Values reach cpack as written here, quotes and all (the signing command line has some).
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_NAME UloVant)
set(CPACK_PACKAGE_VENDOR UloVant)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Administração de estacionamentos UloVant")
set(CPACK_PACKAGE_FILE_NAME UloVant-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY UloVant)
# One uninstall entry for every version, so that a newer installer finds and replaces an older one.
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY UloVant)
set(CPACK_PACKAGE_EXECUTABLES ulovant UloVant) # the Start-menu shortcut
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .) # to the program beside the DLLs, not to a bin\ folder
set(CPACK_NSIS_DISPLAY_NAME UloVant)
set(CPACK_NSIS_PACKAGE_NAME UloVant)
set(CPACK_NSIS_INSTALLED_ICON_NAME ulovant.exe)
set(CPACK_NSIS_MUI_ICON ${CMAKE_SOURCE_DIR}/src/assets/icons/ulovant.ico)
set(CPACK_NSIS_MUI_UNIICON ${CMAKE_SOURCE_DIR}/src/assets/icons/ulovant.ico)
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
# A 64-bit installer for a 64-bit program: it installs into the 64-bit Program Files and registers
# the uninstaller in the 64-bit registry view by itself.
set(CPACK_NSIS_DEFINES "Unicode true\n  Target amd64-unicode")
set(CPACK_NSIS_MODIFY_PATH OFF)
include(${CMAKE_SOURCE_DIR}/packaging/windows/nsis-template.cmake)

find_program(ULOVANT_WIXL wixl DOC "wixl of Debian's msitools, which builds the MSI")
find_program(ULOVANT_MSIINFO msiinfo DOC "msiinfo of Debian's msitools, which reads the MSI's tables")
find_program(ULOVANT_MSIBUILD msibuild DOC "msibuild of Debian's msitools, which writes the MSI's tables")
if(ULOVANT_WIXL AND ULOVANT_MSIINFO AND ULOVANT_MSIBUILD)
  list(APPEND CPACK_GENERATOR External)
  set(CPACK_EXTERNAL_ENABLE_STAGING ON)
  set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${CMAKE_SOURCE_DIR}/packaging/windows/msi.cmake)
  set(CPACK_ULOVANT_WIXL ${ULOVANT_WIXL})
  set(CPACK_ULOVANT_MSIINFO ${ULOVANT_MSIINFO})
  set(CPACK_ULOVANT_MSIBUILD ${ULOVANT_MSIBUILD})
  set(CPACK_ULOVANT_MSI_UPGRADE_CODE 99E55BAB-8859-4153-BFD3-359CF5FFEC1E)
  set(CPACK_ULOVANT_MSI_ICON ${CMAKE_SOURCE_DIR}/src/assets/icons/ulovant.ico)
else()
  message(STATUS "msitools (wixl, msiinfo, msibuild) not found: cpack packs no MSI")
endif()

include(${CMAKE_SOURCE_DIR}/packaging/windows/signing.cmake)
include(CPack)
