; VaultwickInstall.exe: installs the Windows programs for the current user (the default, no
; administrator rights needed) or, run as administrator, for every user of the machine.
;
;   VaultwickInstall.exe [/S] [/CurrentUser | /AllUsers] [/D=FOLDER]
;
; /S installs without a window (the self-update starts it so); /D= must come last. The
; uninstaller removes the programs, its Start-menu entry and its registry key, and leaves the
; user's data folder alone.
;
; makensis is given -DVW_PROGRAMS_NSH=<the list of programs CMake generated> and -DVW_OUTFILE.

Unicode true
Target amd64-unicode
; Never "highest" or "admin": CreateProcessW cannot start a program that asks for elevation,
; so the self-update could not start it; per-machine installs are run as administrator.
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include "${VW_PROGRAMS_NSH}"
!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include nsDialogs.nsh

!define VW_UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vaultwick"
!define VW_UNINSTALLER "Uninstall.exe"

Name "Vaultwick"
OutFile "${VW_OUTFILE}"
BrandingText "Vaultwick ${VW_VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VW_VERSION}"
VIFileVersion "${VW_VERSION}"
VIAddVersionKey /LANG=1033 "ProductName" "Vaultwick"
VIAddVersionKey /LANG=1033 "CompanyName" "Vaultwick"
VIAddVersionKey /LANG=1033 "FileDescription" "Vaultwick installer"
VIAddVersionKey /LANG=1033 "FileVersion" "${VW_VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VW_VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright 2026 the Vaultwick developers"

Var AllUsers      ; 1: per machine
Var IsAdmin       ; 1: the process runs with administrator rights
Var ChosenFolder  ; the folder given with /D=, kept over the mode's default
Var ModePage
Var ModeAllUsers
Var DataFolder    ; the user's data folder, named by the uninstaller

!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_WELCOME
Page custom ModePageShow ModePageLeave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; The folder of the chosen mode: where an earlier installation of that mode is, else the
; default (the user's own program folder, or Program Files).
Function ApplyMode
  ${If} $AllUsers == 1
    SetShellVarContext all
    ReadRegStr $INSTDIR HKLM "${VW_UNINSTALL_KEY}" "InstallLocation"
    ${If} $INSTDIR == ""
      StrCpy $INSTDIR "$PROGRAMFILES64\Vaultwick"
    ${EndIf}
  ${Else}
    SetShellVarContext current
    ReadRegStr $INSTDIR HKCU "${VW_UNINSTALL_KEY}" "InstallLocation"
    ${If} $INSTDIR == ""
      StrCpy $INSTDIR "$LOCALAPPDATA\Programs\Vaultwick"
    ${EndIf}
  ${EndIf}
  ${If} $ChosenFolder != ""
    StrCpy $INSTDIR $ChosenFolder
  ${EndIf}
FunctionEnd

Function .onInit
  StrCpy $ChosenFolder $INSTDIR
  UserInfo::GetAccountType
  Pop $0
  StrCpy $IsAdmin 0
  ${If} $0 == "Admin"
    StrCpy $IsAdmin 1
  ${EndIf}
  ; An administrator updating a per-machine installation keeps that mode.
  StrCpy $AllUsers 0
  ReadRegStr $1 HKLM "${VW_UNINSTALL_KEY}" "InstallLocation"
  ${If} $1 != ""
  ${AndIf} $IsAdmin == 1
    StrCpy $AllUsers 1
  ${EndIf}
  ${GetParameters} $2
  ClearErrors
  ${GetOptions} $2 "/CurrentUser" $3
  ${IfNot} ${Errors}
    StrCpy $AllUsers 0
  ${EndIf}
  ClearErrors
  ${GetOptions} $2 "/AllUsers" $3
  ${IfNot} ${Errors}
    ${If} $IsAdmin != 1
      MessageBox MB_OK|MB_ICONSTOP "Installing Vaultwick for all users needs administrator rights: run the installer as administrator." /SD IDOK
      SetErrorLevel 740
      Quit
    ${EndIf}
    StrCpy $AllUsers 1
  ${EndIf}
  Call ApplyMode
FunctionEnd

; Only an administrator can choose: for anyone else the installation is their own.
Function ModePageShow
  ${If} $IsAdmin != 1
    Abort
  ${EndIf}
  !insertmacro MUI_HEADER_TEXT "Choose Users" "Choose for whom to install Vaultwick."
  nsDialogs::Create 1018
  Pop $ModePage
  ${NSD_CreateRadioButton} 0 10u 100% 12u "Only for me (no administrator rights needed)"
  Pop $0
  ${NSD_CreateRadioButton} 0 30u 100% 12u "For anyone who uses this computer"
  Pop $ModeAllUsers
  ${If} $AllUsers == 1
    ${NSD_Check} $ModeAllUsers
  ${Else}
    ${NSD_Check} $0
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function ModePageLeave
  ${NSD_GetState} $ModeAllUsers $0
  ${If} $0 == ${BST_CHECKED}
    StrCpy $AllUsers 1
  ${Else}
    StrCpy $AllUsers 0
  ${EndIf}
  Call ApplyMode
FunctionEnd

!macro VW_WRITE_UNINSTALL_KEY ROOT SIZE
  WriteRegStr ${ROOT} "${VW_UNINSTALL_KEY}" "DisplayName" "Vaultwick"
  WriteRegStr ${ROOT} "${VW_UNINSTALL_KEY}" "DisplayVersion" "${VW_VERSION}"
  WriteRegStr ${ROOT} "${VW_UNINSTALL_KEY}" "Publisher" "Vaultwick"
  WriteRegStr ${ROOT} "${VW_UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr ${ROOT} "${VW_UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${VW_UNINSTALLER}"'
  WriteRegStr ${ROOT} "${VW_UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${VW_UNINSTALLER}" /S'
  WriteRegDWORD ${ROOT} "${VW_UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD ${ROOT} "${VW_UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD ${ROOT} "${VW_UNINSTALL_KEY}" "EstimatedSize" ${SIZE}
!macroend

Section "Vaultwick"
  SetOutPath "$INSTDIR"
  ; A program that is ending (the self-update starts this installer and then ends) still
  ; holds its file for a moment.
  !insertmacro VW_WAIT_FOR_PROGRAMS
  !insertmacro VW_INSTALL_PROGRAMS
  WriteUninstaller "$INSTDIR\${VW_UNINSTALLER}"

  !insertmacro VW_START_MENU_ENTRY

  ${GetSize} "$INSTDIR" "/S=0K" $1 $2 $3
  ${If} $AllUsers == 1
    !insertmacro VW_WRITE_UNINSTALL_KEY HKLM $1
  ${Else}
    !insertmacro VW_WRITE_UNINSTALL_KEY HKCU $1
  ${EndIf}
SectionEnd

Function un.onInit
  ; Named before the context changes: the data folder is the user's, whatever the mode.
  SetShellVarContext current
  StrCpy $DataFolder "$APPDATA\Vaultwick"
  ; The mode of the installation this uninstaller belongs to.
  StrCpy $AllUsers 0
  ReadRegStr $0 HKLM "${VW_UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    StrCpy $AllUsers 1
    SetShellVarContext all
  ${EndIf}
FunctionEnd

Section "Uninstall"
  ; Only what the installer put here: the data folder, and settings kept beside the programs
  ; (portable mode), stay.
  !insertmacro VW_REMOVE_PROGRAMS
  !insertmacro VW_REMOVE_START_MENU_ENTRY
  Delete "$INSTDIR\${VW_UNINSTALLER}"
  RMDir "$INSTDIR"
  ${If} $AllUsers == 1
    DeleteRegKey HKLM "${VW_UNINSTALL_KEY}"
  ${Else}
    DeleteRegKey HKCU "${VW_UNINSTALL_KEY}"
  ${EndIf}
  DetailPrint "Your settings, logs and backup list in $DataFolder were left in place."
  MessageBox MB_OK|MB_ICONINFORMATION "Vaultwick was removed.$\r$\n$\r$\nYour settings, logs and backup list in $DataFolder were left in place; delete that folder yourself if you no longer need them. Your backups were not touched." /SD IDOK
SectionEnd
