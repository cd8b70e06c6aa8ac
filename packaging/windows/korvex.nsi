; The Korvex installer for 64-bit Windows (makensis from Debian's nsis).
; scripts/windows.sh passes VERSION, STAGE (the folder with the files of the
; portable zip), AUX (the icon, the licence as text and the uninstaller's
; list of the installed files) and OUTFILE.
;
; An administrator may install for all users under Program Files; anyone may
; install for themselves alone under %LOCALAPPDATA%\Programs, without
; administrator rights. Silent: /S, with /AllUsers or /CurrentUser.

; A 64-bit installer: Korvex is for 64-bit Windows alone, and a 64-bit
; installer writes the 64-bit registry and Program Files without redirection.
Target amd64-unicode
!define APPNAME "Korvex"
!define UNINSTKEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Korvex"

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "${APPNAME}"
!define MULTIUSER_INSTALLMODE_INSTALL_REGISTRY_KEY "Software\${APPNAME}"
!define MULTIUSER_INSTALLMODE_INSTALL_REGISTRY_VALUENAME "InstallMode"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "Software\${APPNAME}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallMode"
!include MultiUser.nsh
!include MUI2.nsh

Name "${APPNAME} ${VERSION}"
OutFile "${OUTFILE}"
SetCompressor /SOLID lzma

!define MUI_ICON "${AUX}\korvex.ico"
!define MUI_UNICON "${AUX}\korvex.ico"
!insertmacro MUI_PAGE_LICENSE "${AUX}\LICENSE.txt"
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\korvex.exe"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "SimpChinese"

Function .onInit
  !insertmacro MULTIUSER_INIT
FunctionEnd

Function un.onInit
  !insertmacro MULTIUSER_UNINIT
FunctionEnd

; Bin.bin ("hex转bin文件") is the user's data: kept unless they say otherwise.
LangString BinBinQuestion ${LANG_ENGLISH} "Also delete Bin.bin (written by hex转bin文件) in $INSTDIR?"
LangString BinBinQuestion ${LANG_SIMPCHINESE} "是否同时删除 $INSTDIR 中的 Bin.bin（由 hex转bin文件 写出）？"

Section "Korvex"
  ; No file dates in the installer, and the files in a fixed order (the
  ; sorted list of scripts/windows.sh): one commit, one installer.
  SetDateSave off
  SetOutPath "$INSTDIR"
  !include "${AUX}\install-list.nsh"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateShortCut "$SMPROGRAMS\Korvex.lnk" "$INSTDIR\korvex.exe"
  WriteRegStr SHCTX "${UNINSTKEY}" "DisplayName" "${APPNAME}"
  WriteRegStr SHCTX "${UNINSTKEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTKEY}" "Publisher" "The Korvex project"
  WriteRegStr SHCTX "${UNINSTKEY}" "DisplayIcon" "$INSTDIR\korvex.exe"
  WriteRegStr SHCTX "${UNINSTKEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTKEY}" "UninstallString" '"$INSTDIR\Uninstall.exe" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${UNINSTKEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /$MultiUser.InstallMode /S'
  WriteRegDWORD SHCTX "${UNINSTKEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTKEY}" "NoRepair" 1
  WriteRegStr SHCTX "Software\${APPNAME}" "InstallMode" "$MultiUser.InstallMode"
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\Korvex.lnk"
  ; The files the installer put there, by name: anything else the user
  ; keeps in the folder stays, and the folder with it.
  !include "${AUX}\uninstall-list.nsh"
  Delete "$INSTDIR\Uninstall.exe"
  IfFileExists "$INSTDIR\Bin.bin" 0 binbin_done
    MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 "$(BinBinQuestion)" /SD IDNO IDNO binbin_done
    Delete "$INSTDIR\Bin.bin"
  binbin_done:
  RMDir "$INSTDIR\platforms"
  RMDir "$INSTDIR\styles"
  RMDir "$INSTDIR"
  DeleteRegKey SHCTX "${UNINSTKEY}"
  DeleteRegKey SHCTX "Software\${APPNAME}"
SectionEnd
