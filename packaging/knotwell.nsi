; The Windows installer of the three 64-bit Knotwell plug-ins. ./knotwell
; release makes it with
;   makensis -DVERSION=<x.y.z> -DFILES=<folder> -DOUTFILE=<installer> knotwell.nsi
; where FILES holds 64-bit/ with the three libraries and LICENSE, as the
; release archive does.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "LogicLib.nsh"
!include "MUI2.nsh"

!define PUBLISHER "Brenlow"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Knotwell"
!define UNINSTALLER "Uninstall Knotwell.exe"

Name "Knotwell ${VERSION}"
OutFile "${OUTFILE}"
; The plug-in folder that After Effects and Premiere Pro share (the same
; for every CC version); an earlier installation's folder when there is one,
; so that an upgrade replaces the files where they are.
InstallDir "$COMMONFILES64\Adobe\Common\Plug-ins\7.0\MediaCore\Knotwell"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Knotwell"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Knotwell ${VERSION} setup"
VIAddVersionKey "LegalCopyright" "Copyright (c) ${PUBLISHER}"

!define MUI_DIRECTORYPAGE_TEXT_TOP "Knotwell goes into the plug-in folder that After Effects and Premiere Pro share. For one version of After Effects only, choose a folder under its Support Files\Plug-ins instead."
!insertmacro MUI_PAGE_LICENSE "${FILES}/LICENSE"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; The files the installer puts down, the only ones the uninstaller removes:
; runs the macro named `Action` on each.
!macro ForEachPlugin Action
  !insertmacro ${Action} "Knotwell(64bit).aex"
  !insertmacro ${Action} "KnotwellMaker(64bit).aex"
  !insertmacro ${Action} "KnotwellBaker(64bit).aex"
!macroend
!macro InstallPlugin Name
  File "${FILES}/64-bit/${Name}"
!macroend
!macro RemovePlugin Name
  Delete "$INSTDIR\${Name}"
!macroend

Section "Knotwell"
  ; An installation in another folder is removed first: the host would load
  ; both copies of the same effects.
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} $0 != $INSTDIR
  ${AndIf} ${FileExists} "$0\${UNINSTALLER}"
    ; Run in place (_?=), so that it is waited for; it cannot remove itself then.
    ExecWait '"$0\${UNINSTALLER}" /S _?=$0'
    Delete "$0\${UNINSTALLER}"
    RMDir "$0"
  ${EndIf}

  SetOutPath "$INSTDIR"
  !insertmacro ForEachPlugin InstallPlugin
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Knotwell"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${UNINSTALLER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  SectionGetSize 0 $1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $1
SectionEnd

Section "Uninstall"
  !insertmacro ForEachPlugin RemovePlugin
  Delete "$INSTDIR\${UNINSTALLER}"
  ; Only an empty folder goes: what the user put beside the plug-ins stays.
  RMDir "$INSTDIR"
  ; The registration is this installation's only when it names this folder.
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ${EndIf}
SectionEnd
