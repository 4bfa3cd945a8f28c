/*
 * Writes, removes and checks an XDG autostart .desktop entry for a display name. The entry's path
 * is ConfigHome, then "autostart", then a file name made from the display name. Every value
 * written is escaped at the Desktop Entry string level, and the program path in Exec is first
 * quoted as a single argument. RunOnWinStartupSet writes the whole file through
 * WriteFileAtomically; removal and the existence check use only the path.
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
  // XDG_CONFIG_HOME counts only when absolute; an empty or relative value falls back to HOME, then
  // to the password database.
  if (xdg && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.config";
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
    return std::string(pw->pw_dir) + "/.config";
  // "" means no config folder could be found, and each public function then fails.
  return "";
}

// A display name becomes a file name: no folder separators in it.
std::string EntryFileName(const std::string& displayname) {
  std::string name = displayname;
  for (char& c : name)
    if (c == '/' || c == '\0') c = '_';
  // "." or ".." would name a folder, so they become "_." and "_.."; an empty name becomes "_".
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

std::string AutostartEntryPath(const std::string& displayname) {
  std::string config = ConfigHome();
  if (config.empty()) return "";
  return config + "/autostart/" + EntryFileName(displayname);
}

std::string QuoteExecArgument(const std::string& argument) {
  std::string quoted = "\"";
  for (char c : argument) {
    // These four keep a special meaning inside double quotes, so each gets a backslash: a"b
    // becomes "a\"b", and EscapeValue then doubles that backslash.
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';  // a lone % would start a field code
    quoted += c;
  }
  quoted += '"';
  return EscapeValue(quoted);
}

bool RunOnWinStartupSet(const std::string& displayname, const std::string& filename) {
  if (filename.empty() || !IsFile(filename)) return false;
  const std::string entry = AutostartEntryPath(displayname);
  if (entry.empty()) return false;
  std::error_code ec;
  // An absolute path keeps the entry working whatever folder the session starts in; if it cannot
  // be made, the path is used as given.
  std::string program = std::filesystem::absolute(filename, ec).string();
  if (ec) program = filename;
  // The result in ec is not checked.
  std::filesystem::create_directories(std::filesystem::path(entry).parent_path(), ec);

  const std::string text =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=" +
      EscapeValue(displayname) +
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
  return WriteFileAtomically(entry, text);
}

bool RunOnWinStartupDelete(const std::string& displayname) {
  const std::string entry = AutostartEntryPath(displayname);
  // unlink fails when there is no file, so a missing entry gives false.
  return !entry.empty() && ::unlink(entry.c_str()) == 0;
}

bool RunOnWinStartupExists(const std::string& displayname) {
  const std::string entry = AutostartEntryPath(displayname);
  return !entry.empty() && IsFile(entry);
}

}  // namespace vw
