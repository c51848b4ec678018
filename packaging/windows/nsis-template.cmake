# CPack's own NSIS script with the checks of installer-checks.nsh called first, before its .onInit
# runs the installed version's uninstaller and before the uninstaller removes anything. The script
# is written to the build folder, which CPack searches for NSIS.template.in through
# CMAKE_MODULE_PATH. A later CMake whose script no longer has these places stops the configure
# here, instead of packing an installer without its checks.

set(cpack_template ${CMAKE_ROOT}/Modules/Internal/CPack/NSIS.template.in)
file(READ ${cpack_template} template)

# Installs over an installed version go to its folder, unless /D= says otherwise.
set(before_oninit "
!define ULOVANT_UNINSTALL_KEY \"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\@CPACK_PACKAGE_INSTALL_REGISTRY_KEY@\"
!define ULOVANT_VENDOR_KEY \"Software\\@CPACK_PACKAGE_VENDOR@\"
!define ULOVANT_FOLDER_KEY \"\${ULOVANT_VENDOR_KEY}\\@CPACK_PACKAGE_INSTALL_REGISTRY_KEY@\"
InstallDirRegKey HKLM \"\${ULOVANT_FOLDER_KEY}\" \"\"
!include \"${CMAKE_CURRENT_LIST_DIR}/installer-checks.nsh\"
")
# Puts text in place of the one place in the script where the anchor is.
function(ulovant_nsis_hook anchor replacement)
  string(FIND "${template}" "${anchor}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${cpack_template} has no '${anchor}': the installer checks cannot be added")
  endif()
  string(REPLACE "${anchor}" "${replacement}" hooked "${template}")
  set(template "${hooked}" PARENT_SCOPE)
endfunction()
ulovant_nsis_hook("Function .onInit\n" "${before_oninit}Function .onInit\n  Call UloVantBeforeInstall\n")
ulovant_nsis_hook("Function un.onInit\n" "Function un.onInit\n  Call un.UloVantBeforeUninstall\n")

set(ULOVANT_NSIS_TEMPLATE_DIR ${CMAKE_BINARY_DIR}/packaging/nsis)
file(WRITE ${ULOVANT_NSIS_TEMPLATE_DIR}/NSIS.template.in "${template}")
list(PREPEND CMAKE_MODULE_PATH ${ULOVANT_NSIS_TEMPLATE_DIR})
