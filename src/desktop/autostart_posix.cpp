/*
 * Keeps the start-at-log-on entry as an XDG .desktop file under the user's config folder.
 * AutostartEntryPath joins ConfigHome, "autostart" and a file name made from the display name, and
 * each public function begins by asking it for the path. WriteAutostartEntry checks that the
 * program file exists, makes its path absolute, and writes the Name, Comment, Icon and Exec values
 * with Desktop Entry escaping. Removal unlinks the file; the existence check stats it.
 */
#include "desktop/autostart.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "util/atomic_file.h"

namespace vw {
namespace {

std::string ConfigHome() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // An unset, empty or relative XDG_CONFIG_HOME is passed over for HOME, then for the home folder
  // in the password database.
  if (xdg && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.config";
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
    return std::string(pw->pw_dir) + "/.config";
  // "" makes AutostartEntryPath return "", and every caller then fails.
  return "";
}

// A display name becomes a file name: no folder separators in it.
std::string EntryFileName(const std::string& displayName) {
  std::string name = displayName;
  for (char& c : name)
    if (c == '/' || c == '\0') c = '_';
  // "." and ".." would name folders, so they become "_." and "_.."; an empty name becomes "_".
  if (name.empty() || name == "." || name == "..") name = "_" + name;
  return name + ".desktop";
}

// The string-level escapes of a Desktop Entry value.
std::string EscapeValue(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += c;
    }
  }
  return out;
}

bool IsFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace

std::string AutostartEntryPath(const std::string& displayName) {
  std::string config = ConfigHome();
  if (config.empty()) return "";
  return config + "/autostart/" + EntryFileName(displayName);
}

std::string QuoteExecArgument(const std::string& argument) {
  std::string quoted = "\"";
  for (char c : argument) {
    // Shell-special inside double quotes: /opt/a$b becomes "/opt/a\$b", and EscapeValue then
    // doubles the backslash to "/opt/a\\$b" in the file.
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';  // a lone % would start a field code
    quoted += c;
  }
  quoted += '"';
  return EscapeValue(quoted);
}

bool WriteAutostartEntry(const std::string& displayName, const std::string& programFile) {
  // A folder path, or a path to nothing, is refused before anything is written.
  if (programFile.empty() || !IsFile(programFile)) return false;
  const std::string entry = AutostartEntryPath(displayName);
  if (entry.empty()) return false;
  std::error_code ec;
  // An absolute path keeps the entry working whatever folder the session starts in; on error the
  // path is used as given.
  std::string program = std::filesystem::absolute(programFile, ec).string();
  if (ec) program = programFile;
  // A folder that cannot be made fails the write of the entry below.
  std::filesystem::create_directories(std::filesystem::path(entry).parent_path(), ec);

  // The flag follows the quoted program unquoted, after one space, as a second Exec argument.
  const std::string text =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=" +
      EscapeValue(displayName) +
      "\n"
      "Comment=" +
      EscapeValue(kAutostartComment) +
      "\n"
      "Icon=" +
      EscapeValue(kAutostartIconName) +
      "\n"
      "Exec=" +
      QuoteExecArgument(program) + " " + kStartMinimizedFlag +
      "\n"
      "Terminal=false\n"
      "X-GNOME-Autostart-enabled=true\n";
  // Callers ask only whether the entry is there; the reason a write failed is not shown.
  return WriteFileAtomically(entry, text).ok();
}

bool RemoveAutostartEntry(const std::string& displayName) {
  const std::string entry = AutostartEntryPath(displayName);
  // unlink fails when the file is absent, so a missing entry gives false.
  return !entry.empty() && ::unlink(entry.c_str()) == 0;
}

bool AutostartEntryExists(const std::string& displayName) {
  const std::string entry = AutostartEntryPath(displayName);
  // A folder at the entry's path does not count as an entry.
  return !entry.empty() && IsFile(entry);
}

}  // namespace vw
