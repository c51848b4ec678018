; The Programs and Features entry's values that CPack's script does not write, included into it
; (see nsis-template.cmake): the command that removes the program without asking, which deployment
; tools run, and the installed size that the list shows. CPack's uninstaller removes the whole entry.
; ULOVANT_UNINSTALL_KEY names the entry.

!include FileFunc.nsh

Function UloVantCompleteUninstallEntry
  WriteRegStr SHCTX "${ULOVANT_UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD SHCTX "${ULOVANT_UNINSTALL_KEY}" "EstimatedSize" $0
FunctionEnd
