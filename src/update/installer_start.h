#pragma once
// Starting the verified installer on Windows: the program file itself (never a shell, never
// a search of the path), with /S for the silent install the self-update uses, in the folder
// where it was verified. The program then ends so the installer can replace its files.

#include <string>

namespace vw {

// The command line: the installer's path quoted, then "/S".
std::wstring InstallerCommandLine(const std::string& installer);

// Starts `installer` with InstallerCommandLine through CreateProcessW in `folder` and does not
// wait for it; true when it started.
bool StartInstaller(const std::string& installer, const std::string& folder);

}  // namespace vw
