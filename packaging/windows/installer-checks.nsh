; Checks that the installer and the uninstaller make before they touch the program folder, included
; into CPack's NSIS script (see cmake/WindowsRelease.cmake). A refusal shows a message, or in silent
; mode only ends with its own exit code, so that a deployment tool can tell why:
;   3  a newer version is installed (going back means uninstalling it first)
;   4  the program is open (closing it and starting again installs)
;   5  the MSI package is installed (one install kind: removing it first installs)
; ULOVANT_UNINSTALL_KEY and ULOVANT_FOLDER_KEY name the uninstall entry and the key that holds the
; installed folder; ULOVANT_VENDOR_KEY is that key's parent, where the MSI keeps its product code.

!include LogicLib.nsh
!include WordFunc.nsh

!define ULOVANT_EXIT_NEWER_INSTALLED 3
!define ULOVANT_EXIT_PROGRAM_OPEN 4
!define ULOVANT_EXIT_MSI_INSTALLED 5

; Whether ulovant.exe in a folder is running: Windows lets nobody open a running program's file
; for writing. Takes the folder from the stack and leaves 1 or 0 there.
!macro ULOVANT_IS_RUNNING_FUNCTION prefix
Function ${prefix}UloVantIsRunning
  Exch $0
  Push $1
  StrCpy $1 0
  ${If} ${FileExists} "$0\ulovant.exe"
    ClearErrors
    FileOpen $0 "$0\ulovant.exe" a
    ${If} ${Errors}
      StrCpy $1 1
    ${Else}
      FileClose $0
    ${EndIf}
  ${EndIf}
  StrCpy $0 $1
  Pop $1
  Exch $0
FunctionEnd

; Returns once the program in the folder on the stack is closed; asks the user to close it, and
; quits with ULOVANT_EXIT_PROGRAM_OPEN when they cancel or nobody can be asked (silent mode).
Function ${prefix}UloVantWaitUntilClosed
  Exch $0
  Push $1
  retry:
    Push $0
    Call ${prefix}UloVantIsRunning
    Pop $1
    ${If} $1 == 1
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
        "O UloVant está aberto em $0.$\n$\nFeche o programa e clique em Repetir." \
        /SD IDCANCEL IDRETRY retry
      SetErrorLevel ${ULOVANT_EXIT_PROGRAM_OPEN}
      Quit
    ${EndIf}
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro ULOVANT_IS_RUNNING_FUNCTION ""
!insertmacro ULOVANT_IS_RUNNING_FUNCTION "un."

; Before anything is removed or written: no install over the MSI's, no going back to an older
; version, and neither the installed folder nor the chosen one may hold a running program.
Function UloVantBeforeInstall
  ReadRegStr $0 HKLM "${ULOVANT_VENDOR_KEY}" "MsiProductCode"
  ${If} $0 != ""
    MessageBox MB_OK|MB_ICONSTOP \
      "O UloVant já está instalado pelo pacote MSI.$\n$\nPara instalar com este instalador, remova antes essa instalação com o comando:$\n$\nmsiexec /x $0 /qn" \
      /SD IDOK
    SetErrorLevel ${ULOVANT_EXIT_MSI_INSTALLED}
    Quit
  ${EndIf}
  ReadRegStr $0 HKLM "${ULOVANT_UNINSTALL_KEY}" "DisplayVersion"
  ${If} $0 != ""
    ${VersionCompare} "$0" "${VERSION}" $1
    ${If} $1 == 1
      MessageBox MB_OK|MB_ICONSTOP \
        "O UloVant $0, mais novo, já está instalado.$\n$\nPara instalar a versão ${VERSION}, desinstale-o antes." \
        /SD IDOK
      SetErrorLevel ${ULOVANT_EXIT_NEWER_INSTALLED}
      Quit
    ${EndIf}
  ${EndIf}
  ReadRegStr $0 HKLM "${ULOVANT_FOLDER_KEY}" ""
  ${If} $0 != ""
    Push $0
    Call UloVantWaitUntilClosed
  ${EndIf}
  Push $INSTDIR
  Call UloVantWaitUntilClosed
FunctionEnd

Function un.UloVantBeforeUninstall
  Push $INSTDIR
  Call un.UloVantWaitUntilClosed
FunctionEnd

; CPack's uninstaller removes the key that holds the folder, not its parent.
Function un.onUninstSuccess
  DeleteRegKey /ifempty HKLM "${ULOVANT_VENDOR_KEY}"
FunctionEnd
