; velmora-setup.exe: both screen savers for the Windows they run on, velmora's default picture
; and chime where its settings look for them, and an uninstaller listed with the installed
; programs. /S installs (and uninstalls) without asking.
;
; A page offers to make velmora the current screen saver of the user who installs (ticked).
; A silent install leaves the current screen saver alone unless /MAKECURRENT is given.
; The uninstaller clears the user's screen saver only where it still names velmora.
;
; makensis -DWIN32_DIR=... -DWIN64_DIR=... -DMEDIA_DIR=... -DOUTFILE=... velmora.nsi
;   WIN32_DIR, WIN64_DIR  folders holding the 32-bit and 64-bit velmora.scr and QuorvexSCR2.scr
;   MEDIA_DIR             folder holding Velmora.bmp and Velmply.wav

Unicode true
!include "LogicLib.nsh"
!include "x64.nsh"
!include "nsDialogs.nsh"
!include "FileFunc.nsh"

!ifndef VERSION
  !define VERSION "1.0.0"
!endif
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Velmora"
; velmora's settings name these files by this full path, so they go exactly there.
!define MEDIA_FOLDER "C:\Program Files\Velmora"
; The user's screen saver, as the Display settings keep it.
!define DESKTOP_KEY "Control Panel\Desktop"
!define SAVER_PATH "$WINDIR\System32\velmora.scr"

Name "Velmora Screen Savers"
OutFile "${OUTFILE}"
InstallDir "${MEDIA_FOLDER}"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Velmora Screen Savers"
VIAddVersionKey "FileDescription" "Velmora Screen Savers Setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" ""

Var MakeCurrent
Var MakeCurrentBox

Page custom CurrentSaverPage CurrentSaverPageLeave
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; The installed-programs list and the system folder are the system's own: the 64-bit ones on
; 64-bit Windows, where this 32-bit installer would otherwise be redirected to the 32-bit ones.
; The registry view is set once; the file system view is per thread, so each section sets it.
!macro NativeRegistry
  ${If} ${RunningX64}
    SetRegView 64
  ${EndIf}
!macroend
!macro NativeFiles
  ${If} ${RunningX64}
    ${DisableX64FSRedirection}
  ${EndIf}
!macroend

Function .onInit
  !insertmacro NativeRegistry
  ; Asked on the page; without the page (/S), only when the command line says so.
  StrCpy $MakeCurrent 1
  ${If} ${Silent}
    StrCpy $MakeCurrent 0
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/MAKECURRENT" $1
    ${IfNot} ${Errors}
      StrCpy $MakeCurrent 1
    ${EndIf}
  ${EndIf}
FunctionEnd

Function CurrentSaverPage
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 24u "Velmora and QuorvexSCR2 will be installed. Either can be chosen \
later in the Display settings."
  Pop $0
  ${NSD_CreateCheckbox} 0 36u 100% 12u "&Make Velmora my screen saver"
  Pop $MakeCurrentBox
  ${If} $MakeCurrent == 1
    ${NSD_Check} $MakeCurrentBox
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function CurrentSaverPageLeave
  ${NSD_GetState} $MakeCurrentBox $0
  ${If} $0 == ${BST_CHECKED}
    StrCpy $MakeCurrent 1
  ${Else}
    StrCpy $MakeCurrent 0
  ${EndIf}
FunctionEnd

Function un.onInit
  !insertmacro NativeRegistry
FunctionEnd

Section "Screen savers"
  !insertmacro NativeFiles
  SetOutPath "$INSTDIR"
  File "/oname=Velmora.bmp" "${MEDIA_DIR}/Velmora.bmp"
  File "/oname=Velmply.wav" "${MEDIA_DIR}/Velmply.wav"

  ; The system folder is where the Display settings look for screen savers.
  SetOutPath "$WINDIR\System32"
  ${If} ${RunningX64}
    File "/oname=velmora.scr" "${WIN64_DIR}/velmora.scr"
    File "/oname=QuorvexSCR2.scr" "${WIN64_DIR}/QuorvexSCR2.scr"
  ${Else}
    File "/oname=velmora.scr" "${WIN32_DIR}/velmora.scr"
    File "/oname=QuorvexSCR2.scr" "${WIN32_DIR}/QuorvexSCR2.scr"
  ${EndIf}

  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Velmora Screen Savers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$WINDIR\System32\velmora.scr,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1

  ${If} $MakeCurrent == 1
    WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "${SAVER_PATH}"
    WriteRegStr HKCU "${DESKTOP_KEY}" "ScreenSaveActive" "1"
  ${EndIf}
SectionEnd

Section "Uninstall"
  !insertmacro NativeFiles
  Delete "$WINDIR\System32\velmora.scr"
  Delete "$WINDIR\System32\QuorvexSCR2.scr"
  Delete "$INSTDIR\Velmora.bmp"
  Delete "$INSTDIR\Velmply.wav"
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: files the user put there stay.
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"

  ; The user's choice of another saver since is theirs; a saver that is gone is no choice.
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${If} $0 == "${SAVER_PATH}"
    DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    WriteRegStr HKCU "${DESKTOP_KEY}" "ScreenSaveActive" "0"
  ${EndIf}
SectionEnd
