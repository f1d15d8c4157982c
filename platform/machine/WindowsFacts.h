#pragma once

#include <cstdint>
#include <string>

#include "platform/base/UnicodeText.h"
#include "platform/machine/Registry.h"

namespace platform {

class DriveMap;

struct WindowsVersionInfo {
  uint32_t major { 10 };
  uint32_t minor { 0 };
  uint32_t build { 19043 };
  int platformId { 2 };     // 2 NT, 1 9x
  std::string servicePack;  // "Service Pack 1"; on 9x the sub-version text (" A " for 98 SE)
};

// The Windows version Wine reports for the prefix: the "Version" value under
// HKCU\Software\Wine when set ("win10", "winxp", "win98", ...), else the NT
// key Software\Microsoft\Windows NT\CurrentVersion, else the 9x key
// Software\Microsoft\Windows\CurrentVersion, else Wine's default, Windows 10.
WindowsVersionInfo ReadWindowsVersion(const IRegistry& native);

// The Windows folder: SystemRoot of the NT key, else "C:\windows".
UnicodeString ReadSystemRoot(const IRegistry& native);
// The user's own temporary folder in the prefix: TEMP of HKCU\Environment,
// with %USERPROFILE% (C:\users\USER), %SystemDrive%, %SystemRoot% and %windir%
// expanded, else "C:\users\USER\Temp". A value that names any other variable
// gives the fallback too.
UnicodeString ReadUserTempFolder(const IRegistry& native, std::u16string_view userName);
// ProgramFilesDir of Software\Microsoft\Windows\CurrentVersion as the view
// given sees it (a 32-bit program's view gives "Program Files (x86)" on a
// 64-bit prefix), else "C:\Program Files".
UnicodeString ReadProgramFilesDir(const IRegistry& view);

// The Windows drive type of a letter: 1 no such drive, 2 removable, 3 fixed,
// 4 network, 5 CD-ROM, 6 RAM disk. A mapped drive is fixed unless Wine's
// HKLM\Software\Wine\Drives says otherwise ("cdrom", "floppy", "network", "ramdisk").
uint32_t DriveTypeOf(const DriveMap& drives, const IRegistry& native, char16_t letter);

}  // namespace platform
