; Glimmora-setup.exe: installs the Glimmora screen saver on Windows.
;
; Built on Linux by tools/test-stages/50-packages.sh:
;   makensis -DVERSION=V -DSCR64=x86_64/Glimmora.scr -DSCR32=i686/Glimmora.scr
;            -DOUTFILE=Glimmora-setup.exe Glimmora.nsi
; The setup program is a 32-bit one, so it runs on 32- and 64-bit Windows
; alike, and carries both builds of the saver: on 64-bit Windows the x86_64
; one goes into the 64-bit system folder (the screen-saver settings list the
; savers of the system folder, and run them as 64-bit programs), on 32-bit
; Windows the i686 one. With -DTEST_AMD64 the same script makes a 64-bit
; setup program: the tests run that one under a 64-bit-only Wine.
;
; /S installs and uninstalls silently.

Unicode true
!ifdef TEST_AMD64
  Target amd64-unicode
!else
  Target x86-unicode
!endif

; LogicLib's ${If} without ${Else} leaves an unused label behind: not a fault.
!pragma warning disable 6012

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "x64.nsh"
!include "WinVer.nsh"
!include "FileFunc.nsh"

!ifndef VERSION
  !error "give the version: -DVERSION=..."
!endif
!ifndef SCR64
  !error "give the x86_64 build: -DSCR64=.../Glimmora.scr"
!endif
!ifndef SCR32
  !error "give the i686 build: -DSCR32=.../Glimmora.scr"
!endif
!ifndef OUTFILE
  !error "give the setup program's name: -DOUTFILE=..."
!endif

!define PRODUCT "Glimmora"
!define SAVER "Glimmora.scr"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Glimmora"
!define DESKTOP_KEY "Control Panel\Desktop"
!define SPI_SETSCREENSAVEACTIVE 17
!define SPIF_UPDATEINIFILE_SENDCHANGE 3

Name "Glimmora 2 beta 1"
OutFile "${OUTFILE}"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
ShowInstDetails show
ShowUninstDetails show
VIProductVersion "2.0.0.0"
VIAddVersionKey /LANG=1033 "ProductName" "Glimmora"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "Glimmora screen saver setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "the Glimmora developers"

; The saver's own icon on the setup program and the uninstaller.
!define MUI_ICON "${__FILEDIR__}/../../resources/Glimmora.ico"
!define MUI_UNICON "${__FILEDIR__}/../../resources/Glimmora.ico"
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Open the screen saver settings"
!define MUI_FINISHPAGE_RUN_FUNCTION OpenScreenSaverSettings
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; On 64-bit Windows this 32-bit program sees the 32-bit system folder under
; the system folder's name; with the redirection off it reaches the real one.
; Only around the file work: with it off, a 32-bit program cannot load the
; system's DLLs (the System plug-in's calls) or start its programs.
!macro RealSystemFolder
  ${If} ${RunningX64}
    ${DisableX64FSRedirection}
  ${EndIf}
!macroend
!macro RedirectedSystemFolder
  ${If} ${RunningX64}
    ${EnableX64FSRedirection}
  ${EndIf}
!macroend
; The 64-bit registry, where Add/Remove Programs of 64-bit Windows looks first.
!macro NativeRegistry
  ${If} ${RunningX64}
    SetRegView 64
  ${EndIf}
!macroend

Section "Glimmora screen saver"
  !insertmacro NativeRegistry
  ; The uninstaller's folder.
  ${If} ${RunningX64}
    StrCpy $INSTDIR "$PROGRAMFILES64\${PRODUCT}"
  ${Else}
    StrCpy $INSTDIR "$PROGRAMFILES\${PRODUCT}"
  ${EndIf}
  !insertmacro RealSystemFolder
  SetOutPath "$SYSDIR"
  ${If} ${RunningX64}
    File "/oname=${SAVER}" "${SCR64}"
  ${Else}
    File "/oname=${SAVER}" "${SCR32}"
  ${EndIf}
  ; The current user's screen saver, named as the display settings name it:
  ; the short form of the path.
  GetFullPathName /SHORT $0 "$SYSDIR\${SAVER}"
  ${If} $0 == ""
    StrCpy $0 "$SYSDIR\${SAVER}"
  ${EndIf}
  ; Its size in KB, for Add/Remove Programs.
  ${GetSize} "$SYSDIR" "/M=${SAVER} /S=0K /G=0" $1 $2 $3
  !insertmacro RedirectedSystemFolder

  WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$0"
  ; Turns the screen saver on and tells the running programs.
  System::Call "user32::SystemParametersInfo(i ${SPI_SETSCREENSAVEACTIVE}, i 1, p 0, i ${SPIF_UPDATEINIFILE_SENDCHANGE})"

  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Glimmora screen saver"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "the Glimmora developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$SYSDIR\${SAVER},0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $1
SectionEnd

; The screen saver page of the display settings: its own name since Vista,
; the second tab of the display properties before. On 64-bit Windows the
; 64-bit control panel, which lists the 64-bit savers.
Function OpenScreenSaverSettings
  !insertmacro RealSystemFolder
  ${If} ${AtLeastWinVista}
    Exec '"$SYSDIR\control.exe" desk.cpl,,@screensaver'
  ${Else}
    Exec '"$SYSDIR\rundll32.exe" shell32.dll,Control_RunDLL desk.cpl,,1'
  ${EndIf}
  !insertmacro RedirectedSystemFolder
FunctionEnd

Section "Uninstall"
  !insertmacro NativeRegistry
  !insertmacro RealSystemFolder

  ; The user's screen saver is taken away only while it is still ours.
  StrCpy $1 "$SYSDIR\${SAVER}"
  GetFullPathName /SHORT $2 "$SYSDIR\${SAVER}"
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${If} $0 != ""
    ${If} $0 == $1
    ${OrIf} $0 == $2
      DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    ${EndIf}
  ${EndIf}

  Delete "$SYSDIR\${SAVER}"
  !insertmacro RedirectedSystemFolder
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
