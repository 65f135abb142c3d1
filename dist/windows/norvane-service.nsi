; The Windows installer of the Norvane service tool, made by
; scripts/package-windows with Debian's makensis:
;   makensis -DVERSION=1.1 -DSTAGE=<installed folder> -DFILES=<files.nsh> -DOUTFILE=<setup.exe> norvane-service.nsi
; FILES names an include file with the macros InstallFiles and
; UninstallFiles, written from the installed folder, so the uninstaller
; removes exactly what was installed (a settings file the technician put
; beside the programs stays).

; SIGN, when defined, names a program that signs the file it is given in
; place (scripts/sign-windows): the uninstaller before it goes in, the
; installer when it is written.
!ifdef SIGN
  !uninstfinalize '"${SIGN}" "%1"' = 0
  !finalize '"${SIGN}" "%1"' = 0
!endif

; A 64-bit installer for a 64-bit program (it also runs under wine64).
Target amd64-unicode
SetCompressor /SOLID lzma
!include "MUI2.nsh"
!include "LogicLib.nsh"

!define PRODUCT "Norvane Service"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\norvane-service"
!define FIREWALL_RULE "Norvane service tool"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
ShowInstDetails show
ShowUninstDetails show

!define MUI_ICON "norvane-service.ico"
!define MUI_UNICON "norvane-service.ico"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_SMALLDESC
; The installer runs as administrator; the tool it offers to start must not:
; Explorer starts it as the user who is logged on.
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION StartAsUser
; The uninstaller speaks the language the installer was run in.
!define MUI_LANGDLL_REGISTRY_ROOT HKLM
!define MUI_LANGDLL_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MUI_LANGDLL_REGISTRY_VALUENAME "InstallerLanguage"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "Polish"
!insertmacro MUI_LANGUAGE "English"

LangString SecProgram ${LANG_POLISH} "Narzędzie serwisowe"
LangString SecProgram ${LANG_ENGLISH} "Service tool"
LangString SecProgramText ${LANG_POLISH} "Program z oknem, norvane-cli, norvane-ftp, SoX i przewodnik technika."
LangString SecProgramText ${LANG_ENGLISH} "The window, norvane-cli, norvane-ftp, SoX and the technician's guide."
LangString SecFirewall ${LANG_POLISH} "Reguły Zapory systemu Windows"
LangString SecFirewall ${LANG_ENGLISH} "Windows Firewall rules"
LangString SecFirewallText ${LANG_POLISH} "Wpuszcza odpowiedzi central (UDP 30303 i 16389) oraz połączenie danych FTP, tylko do programów narzędzia i tylko z sieci lokalnej. Bez tych reguł zapora może zablokować wyszukiwanie central."
LangString Running ${LANG_POLISH} "Narzędzie serwisowe Norvane jest uruchomione ($R1). Zamknij okno narzędzia, norvane-cli i norvane-ftp, a potem wybierz Ponów."
LangString Running ${LANG_ENGLISH} "The Norvane service tool is running ($R1). Close the tool's window, norvane-cli and norvane-ftp, then choose Retry."
LangString FirewallFailed ${LANG_POLISH} "Nie udało się dodać reguł Zapory systemu Windows (netsh:$FirewallFailed). Zapora może blokować wyszukiwanie central; przewodnik technika podaje, jak dodać reguły ręcznie."
LangString FirewallFailed ${LANG_ENGLISH} "The Windows Firewall rules could not be added (netsh:$FirewallFailed). The firewall may block finding exchanges; the technician's guide says how to add the rules by hand."
LangString SecFirewallText ${LANG_ENGLISH} "Lets the exchanges' answers in (UDP 30303 and 16389) and the FTP data connection, only to the tool's programs and only from the local network. Without them the firewall may block finding exchanges."

!include "${FILES}"

Var FirewallFailed

; A program of the tool still running from a folder cannot be replaced or
; removed: Windows keeps a running program's file open without write
; sharing. Asks until none runs (Retry) or gives up (Cancel, and in silent
; mode): exit code 2.
!macro IfRunning PROGRAM
  ${If} ${FileExists} "$R0\${PROGRAM}"
    ClearErrors
    FileOpen $R2 "$R0\${PROGRAM}" a
    ${If} ${Errors}
      StrCpy $R1 "$R1, ${PROGRAM}"
    ${Else}
      FileClose $R2
    ${EndIf}
  ${EndIf}
!macroend

!macro RefuseWhileRunning UN
Function ${UN}RefuseWhileRunning
  Exch $R0 ; the folder
  Push $R1
  Push $R2
  retry:
  StrCpy $R1 ""
  !insertmacro IfRunning "norvane-service.exe"
  !insertmacro IfRunning "norvane-cli.exe"
  !insertmacro IfRunning "norvane-ftp.exe"
  ${If} $R1 != ""
    StrCpy $R1 $R1 "" 2
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(Running)" /SD IDCANCEL IDRETRY retry
    SetErrorLevel 2
    Quit
  ${EndIf}
  Pop $R2
  Pop $R1
  Pop $R0
FunctionEnd
!macroend
!insertmacro RefuseWhileRunning ""
!insertmacro RefuseWhileRunning "un."

; Per machine: the Start-menu entry is every user's.
Function .onInit
  SetShellVarContext all
  SetRegView 64
  !insertmacro MUI_LANGDLL_DISPLAY
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
    Push $0
    Call RefuseWhileRunning
  ${EndIf}
FunctionEnd

Function un.onInit
  SetShellVarContext all
  SetRegView 64
  !insertmacro MUI_UNGETLANGUAGE
  Push $INSTDIR
  Call un.RefuseWhileRunning
FunctionEnd

Function StartAsUser
  Exec '"$WINDIR\explorer.exe" "$INSTDIR\norvane-service.exe"'
FunctionEnd

Section "!$(SecProgram)" SecProgramId
  SectionIn RO
  ; The folder chosen may hold a copy started since the first look.
  Push $INSTDIR
  Call RefuseWhileRunning
  ; An earlier version goes first, through its own uninstaller, so that none
  ; of its files outlives the upgrade (the technician's settings file stays,
  ; as on any uninstall).
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} ${FileExists} "$0\uninstall.exe"
    Push $0
    Call RefuseWhileRunning
    DetailPrint "$0\uninstall.exe /S"
    ExecWait '"$0\uninstall.exe" /S _?=$0' $1
    Delete "$0\uninstall.exe"
    RMDir "$0"
  ${EndIf}
  SetOutPath "$INSTDIR"
  !insertmacro InstallFiles
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\norvane-service.exe" "" "$INSTDIR\norvane-service.exe" 0
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Norvane Telekomunikacja sp. z o.o."
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\norvane-service.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Inbound rules for the programs only, from the local subnet only: the
; exchanges answer discovery and the boot loader on fixed local UDP ports, and
; in active FTP the exchange opens the data connection back to the PC.
; Every rule naming one of the programs goes first: an earlier install's
; (no duplicates), and the block rules Windows makes when its prompt is
; cancelled or seen by a user who is not an administrator (a block rule
; wins over an allow rule). netsh answers 1 when there was none to delete.
; Windows' own netsh, by its full path: an elevated installer must not run
; a netsh.exe that lies beside it in a downloads folder.
!macro FirewallClear PROGRAM NAME
  nsExec::ExecToLog '"$SYSDIR\netsh.exe" advfirewall firewall delete rule name=all program="$INSTDIR\${PROGRAM}"'
  Pop $0
  nsExec::ExecToLog '"$SYSDIR\netsh.exe" advfirewall firewall delete rule name="${FIREWALL_RULE}: ${NAME}"'
  Pop $0
!macroend

!macro FirewallRule NAME PROGRAM PROTOCOL PORTS
  nsExec::ExecToLog '"$SYSDIR\netsh.exe" advfirewall firewall add rule name="${FIREWALL_RULE}: ${NAME}" dir=in action=allow program="$INSTDIR\${PROGRAM}" protocol=${PROTOCOL} ${PORTS} remoteip=localsubnet profile=any'
  Pop $0
  ${If} $0 != 0
    StrCpy $FirewallFailed "$FirewallFailed ${NAME}=$0"
  ${EndIf}
!macroend

Section "$(SecFirewall)" SecFirewallId
  !insertmacro FirewallClear "norvane-service.exe" "window"
  !insertmacro FirewallClear "norvane-cli.exe" "norvane-cli"
  !insertmacro FirewallClear "norvane-ftp.exe" "FTP"
  StrCpy $FirewallFailed ""
  !insertmacro FirewallRule "window" "norvane-service.exe" "UDP" "localport=30303,16389"
  !insertmacro FirewallRule "norvane-cli" "norvane-cli.exe" "UDP" "localport=30303,16389"
  !insertmacro FirewallRule "FTP" "norvane-ftp.exe" "TCP" ""
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "FirewallRules" 1
  ; Said, and the exit code 3 tells a silent install.
  ${If} $FirewallFailed != ""
    DetailPrint "netsh:$FirewallFailed"
    MessageBox MB_OK|MB_ICONEXCLAMATION "$(FirewallFailed)" /SD IDOK
    SetErrorLevel 3
  ${EndIf}
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecProgramId} "$(SecProgramText)"
  !insertmacro MUI_DESCRIPTION_TEXT ${SecFirewallId} "$(SecFirewallText)"
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Section "Uninstall"
  ReadRegDWORD $1 HKLM "${UNINSTALL_KEY}" "FirewallRules"
  ${If} $1 == 1
    !insertmacro FirewallClear "norvane-service.exe" "window"
    !insertmacro FirewallClear "norvane-cli.exe" "norvane-cli"
    !insertmacro FirewallClear "norvane-ftp.exe" "FTP"
  ${EndIf}
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  !insertmacro UninstallFiles
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
