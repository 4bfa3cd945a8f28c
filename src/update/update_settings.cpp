/*
 * Builds the update client's fixed settings and version texts. These are the compiled-in version
 * parts, the temporary folder from the environment, and the build-time server defaults, which the
 * update INI file may replace key by key.
 */
#include "update/update_settings.h"

#include <cstdlib>

#include "settings/ini_file.h"
#include "util/paths.h"
#include "vaultwick/version.h"

namespace vw {

bool GetFileVersion(VersionRecord& version) {
  // Masking keeps each part within 16 bits, so 70000 would become 4464.
  version.major = build::kVersionMajor & 0xFFFF;
  version.minor = build::kVersionMinor & 0xFFFF;
  version.release = build::kVersionRelease & 0xFFFF;
  version.build = build::kVersionBuild & 0xFFFF;
  return true;
}

std::string VersionText(const VersionRecord& v) {
  return " [" + std::to_string(v.major) + "." + std::to_string(v.minor) + "." +
         std::to_string(v.release) + "." + std::to_string(v.build) + "]";
}

std::string RevisionText(const VersionRecord& v) {
  return "Rev. " + std::to_string(v.major) + "." + std::to_string(v.minor) + "." +
         std::to_string(v.release) + " (build " + std::to_string(v.build) + ")";
}

std::string CaptionWithVersion(const std::string& caption, const std::string& versionText) {
  if (caption.find(versionText) != std::string::npos) return caption;
  return caption + versionText;
}

std::string SystemTempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  // A relative or empty TMPDIR falls back to /tmp.
  std::string folder = (tmp != nullptr && tmp[0] == '/') ? tmp : "/tmp";
  return AddBackslash(folder);
}

UpdateSettings LoadUpdateSettings(const std::string& dataFolder, const VersionRecord& version) {
  UpdateSettings s;
  s.build = version.build;
  s.mainPath = AddBackslash(dataFolder);
  s.tempFolder = SystemTempFolder();
  s.updateHost = build::kUpdateHost;
  s.updatePort = build::kUpdatePort;
  s.headerName = "VaultwickUpdate";
  s.installerFile = build::kUpdateInstaller;
  s.appNotesFile = build::kUpdateNotes;

  const IniFile ini(s.mainPath + kUpdateIniName);
  // Each read passes the current value as its default, so a missing key keeps the build-time
  // setting.
  s.updateHost = ini.ReadString(kUpdateIniSection, "Host", s.updateHost);
  s.updatePort = ini.ReadInteger(kUpdateIniSection, "Port", s.updatePort);
  s.headerName = ini.ReadString(kUpdateIniSection, "Header", s.headerName);
  s.installerFile = ini.ReadString(kUpdateIniSection, "Installer", s.installerFile);
  s.appNotesFile = ini.ReadString(kUpdateIniSection, "AppNotes", s.appNotesFile);
  return s;
}

}  // namespace vw
