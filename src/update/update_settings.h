#pragma once
// What the update client needs to know, fixed once at start-up: the program's own version
// and build, its folders, and the update server's address and file names. Defaults are
// build-time settings; "InternetUpdate.ini" in the data folder may override five of them.

#include <cstdint>
#include <string>

namespace vw {

inline constexpr const char* kUpdateIniName = "InternetUpdate.ini";
inline constexpr const char* kUpdateIniSection = "UpdateSettings";
inline constexpr const char* kUpdateWindowCaption = "Internet Update [24092010]";

struct VersionRecord {
  std::int32_t major = 0;
  std::int32_t minor = 0;
  std::int32_t release = 0;
  std::int32_t build = 0;
};

// The running program's version record: the compiled-in project version, each part cut to
// its 16-bit field. Always present in this build, so the result is true.
bool GetFileVersion(VersionRecord& version);

// " [major.minor.release.build]"
std::string VersionText(const VersionRecord& version);
// "Rev. major.minor.release (build N)", the about box's revision line.
std::string RevisionText(const VersionRecord& version);
// `caption` with `versionText` appended, unless it already holds it (case-sensitive).
std::string CaptionWithVersion(const std::string& caption, const std::string& versionText);

struct UpdateSettings {
  std::string updateHost;
  std::int32_t updatePort = 4995;  // only the low 16 bits are used when connecting
  std::string headerName = "VaultwickUpdate";
  std::string installerFile;
  std::string appNotesFile;
  bool runInstaller = true;
  bool runConfirmation = true;
  std::int32_t build = 0;
  std::string mainPath;    // data folder, with a trailing separator
  std::string tempFolder;  // the system's temporary folder, with a trailing separator
};

// Build-time defaults for the given data folder and version, then the keys "Host", "Port",
// "Header", "Installer" and "AppNotes" of section "UpdateSettings" in
// dataFolder + "InternetUpdate.ini" when present. The file is only read.
UpdateSettings LoadUpdateSettings(const std::string& dataFolder, const VersionRecord& version);

// $TMPDIR when set and absolute, else /tmp, with a trailing separator.
std::string SystemTempFolder();

}  // namespace vw
