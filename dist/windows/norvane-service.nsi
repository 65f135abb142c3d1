; The Windows installer of the Norvane service tool, made by
; scripts/package-windows with Debian's makensis:
;   makensis -DVERSION=1.1 -DSTAGE=<installed folder> -DFILES=<files.nsh> -DOUTFILE=<setup.exe> norvane-service.nsi
; FILES names an include file with the macros InstallFiles and
; UninstallFiles, written from the installed folder, so the uninstaller
; removes exactly what was installed (a settings file the technician put
; beside the programs stays).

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
!define MUI_FINISHPAGE_RUN "$INSTDIR\norvane-service.exe"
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
LangString SecFirewallText ${LANG_ENGLISH} "Lets the exchanges' answers in (UDP 30303 and 16389) and the FTP data connection, only to the tool's programs and only from the local network. Without them the firewall may block finding exchanges."

!include "${FILES}"

; Per machine: the Start-menu entry is every user's.
Function .onInit
  SetShellVarContext all
  SetRegView 64
  !insertmacro MUI_LANGDLL_DISPLAY
FunctionEnd

Function un.onInit
  SetShellVarContext all
  SetRegView 64
  !insertmacro MUI_UNGETLANGUAGE
FunctionEnd

Section "!$(SecProgram)" SecProgramId
  SectionIn RO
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
!macro FirewallRule NAME PROGRAM PROTOCOL PORTS
  nsExec::ExecToLog 'netsh advfirewall firewall add rule name="${FIREWALL_RULE}: ${NAME}" dir=in action=allow program="$INSTDIR\${PROGRAM}" protocol=${PROTOCOL} ${PORTS} remoteip=localsubnet profile=any'
  Pop $0
!macroend

Section "$(SecFirewall)" SecFirewallId
  !insertmacro FirewallRule "window" "norvane-service.exe" "UDP" "localport=30303,16389"
  !insertmacro FirewallRule "norvane-cli" "norvane-cli.exe" "UDP" "localport=30303,16389"
  !insertmacro FirewallRule "FTP" "norvane-ftp.exe" "TCP" ""
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "FirewallRules" 1
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecProgramId} "$(SecProgramText)"
  !insertmacro MUI_DESCRIPTION_TEXT ${SecFirewallId} "$(SecFirewallText)"
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Section "Uninstall"
  ReadRegDWORD $1 HKLM "${UNINSTALL_KEY}" "FirewallRules"
  ${If} $1 == 1
    nsExec::ExecToLog 'netsh advfirewall firewall delete rule name="${FIREWALL_RULE}: window"'
    Pop $0
    nsExec::ExecToLog 'netsh advfirewall firewall delete rule name="${FIREWALL_RULE}: norvane-cli"'
    Pop $0
    nsExec::ExecToLog 'netsh advfirewall firewall delete rule name="${FIREWALL_RULE}: FTP"'
    Pop $0
  ${EndIf}
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  !insertmacro UninstallFiles
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
