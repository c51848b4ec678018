# CPack's own NSIS script with the checks of installer-checks.nsh called first, before its .onInit
# runs the installed version's uninstaller and before the uninstaller removes anything; the
# uninstall entry completed by uninstall-entry.nsh; Brazilian Portuguese as its one language, its
# own English prompts in Portuguese; and no uninstaller shortcut in the Start menu (Programs and
# Features removes the program). The script is written to the build folder, which CPack searches
# for NSIS.template.in through CMAKE_MODULE_PATH. A later CMake whose script no longer has these
# places stops the configure here, instead of packing an installer without them.

set(cpack_template ${CMAKE_ROOT}/Modules/Internal/CPack/NSIS.template.in)
file(READ ${cpack_template} template)

# Installs over an installed version go to its folder, unless /D= says otherwise.
set(before_oninit "
!define ULOVANT_UNINSTALL_KEY \"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\@CPACK_PACKAGE_INSTALL_REGISTRY_KEY@\"
!define ULOVANT_VENDOR_KEY \"Software\\@CPACK_PACKAGE_VENDOR@\"
!define ULOVANT_FOLDER_KEY \"\${ULOVANT_VENDOR_KEY}\\@CPACK_PACKAGE_INSTALL_REGISTRY_KEY@\"
InstallDirRegKey HKLM \"\${ULOVANT_FOLDER_KEY}\" \"\"
!include /CHARSET=UTF8 \"${CMAKE_CURRENT_LIST_DIR}/installer-checks.nsh\"
!include /CHARSET=UTF8 \"${CMAKE_CURRENT_LIST_DIR}/uninstall-entry.nsh\"
")
# Puts text in place of the one place in the script where the anchor is.
function(ulovant_nsis_hook anchor replacement)
  string(FIND "${template}" "${anchor}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${cpack_template} has no '${anchor}': the installer cannot be adapted")
  endif()
  string(REPLACE "${anchor}" "${replacement}" hooked "${template}")
  set(template "${hooked}" PARENT_SCOPE)
endfunction()
ulovant_nsis_hook("Function .onInit\n" "${before_oninit}Function .onInit\n  Call UloVantBeforeInstall\n")
ulovant_nsis_hook("Function un.onInit\n" "Function un.onInit\n  Call un.UloVantBeforeUninstall\n")
ulovant_nsis_hook("@CPACK_NSIS_EXTRA_INSTALL_COMMANDS@\n" "@CPACK_NSIS_EXTRA_INSTALL_COMMANDS@\n  Call UloVantCompleteUninstallEntry\n")
ulovant_nsis_hook([[  CreateShortCut "$SMPROGRAMS\$STARTMENU_FOLDER\Uninstall.lnk" "$INSTDIR\@CPACK_NSIS_UNINSTALL_NAME@.exe"
]] "")

# The pages and prompts in Brazilian Portuguese, NSIS's own language file; the prompts CPack's
# script writes itself, translated.
string(REGEX REPLACE "(  !insertmacro MUI_LANGUAGE \"[A-Za-z]+\"[^\n]*\n)+" "  !insertmacro MUI_LANGUAGE \"PortugueseBR\"\n"
       languages "${template}")
if(languages STREQUAL template)
  message(FATAL_ERROR "${cpack_template} has no MUI_LANGUAGE list: the installer's language cannot be set")
endif()
set(template "${languages}")
ulovant_nsis_hook([[@CPACK_NSIS_PACKAGE_NAME@ is already installed. $\n$\nDo you want to uninstall the old version before installing the new one?]]
                  [[O @CPACK_NSIS_PACKAGE_NAME@ já está instalado.$\n$\nDeseja desinstalar a versão instalada antes de instalar esta?]])
ulovant_nsis_hook([["Uninstall failed."]] [["A desinstalação da versão instalada falhou."]])
ulovant_nsis_hook([[DetailPrint "Set install registry entry: '$1' to '$0'"]] [[DetailPrint "Entrada de desinstalação: '$1' = '$0'"]])
ulovant_nsis_hook([["Install Options" "Choose options for installing @CPACK_NSIS_PACKAGE_NAME@"]]
                  [["Opções de instalação" "Escolha as opções de instalação do @CPACK_NSIS_PACKAGE_NAME@"]])

set(ULOVANT_NSIS_TEMPLATE_DIR ${CMAKE_BINARY_DIR}/packaging/nsis)
file(WRITE ${ULOVANT_NSIS_TEMPLATE_DIR}/NSIS.template.in "${template}")
list(PREPEND CMAKE_MODULE_PATH ${ULOVANT_NSIS_TEMPLATE_DIR})
