// Paths on POSIX: stat, mkdir, utimensat, statvfs, mkstemp, /proc/self/exe.
#include "util/paths.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <limits.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "util/unique_fd.h"

namespace vw {

namespace {

// Unset and empty variables both give "", so callers treat them alike.
std::string EnvOrEmpty(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

std::string HomeFolder() {
  // $HOME wins whenever it is set and non-empty; the password database is consulted only
  // otherwise.
  std::string home = EnvOrEmpty("HOME");
  if (!home.empty()) return home;
  std::vector<char> buffer(16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  // An entry too large for the 16384-byte buffer makes getpwuid_r fail, and "" is returned.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir)
    return found->pw_dir;
  return {};
}

// Rebuilds the current folder plus the path name by name: empty names and "." drop out, and ".."
// removes the previous name but never climbs above the root. Example: current "/home/u" with path
// "../x/./y/" gives "/home/x/y".
std::string AbsolutePathText(const std::string& path) {
  if (path.empty() || path.front() == kPathDelim) return path;
  std::vector<char> buffer(PATH_MAX);
  // If getcwd fails, the path is taken from the root.
  const std::string absolute = (getcwd(buffer.data(), buffer.size()) ? buffer.data() : "/") +
                               std::string(1, kPathDelim) + path;
  std::vector<std::string> names;
  std::size_t start = 0;
  // The "<=" reads the name after the last separator too.
  while (start <= absolute.size()) {
    std::size_t end = absolute.find(kPathDelim, start);
    if (end == std::string::npos) end = absolute.size();
    const std::string name = absolute.substr(start, end - start);
    if (name == "..") {
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != ".") {
      names.push_back(name);
    }
    start = end + 1;
  }
  std::string result;
  for (const std::string& name : names) result += kPathDelim + name;
  // When every name is climbed away, as with ".." from "/", the root is left.
  return result.empty() ? std::string(1, kPathDelim) : result;
}

// Paths have no length limit to work around here.
std::string LongPathName(const std::string& path) {
  return path;
}

// Mapped network drives do not exist here: every path is its own universal name.
std::string UniversalName(const std::string& path) {
  return path;
}

// --- Queries ---

bool FileExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ForceDirectoriesLong(const std::string& path) {
  if (path.empty()) return false;
  // Runs of separators name the same folder as one.
  std::string p;
  for (const char c : path)
    if (c != kPathDelim || p.empty() || p.back() != kPathDelim) p.push_back(c);
  // The root cannot be made, only checked.
  if (p == "/") return IsDirectory(p);
  p = RemoveBackslash(p);
  if (IsDirectory(p)) return true;

  // From the end towards the start: the levels missing below the deepest existing one.
  std::vector<std::size_t> missingEnds;
  std::size_t end = p.size();
  for (;;) {
    missingEnds.push_back(end);
    // Example: "/a/b/c" with only "/a" existing collects ends 6 and 4, so "/a/b" and then "/a/b/c"
    // are made; a slash at 0 stops the walk, as the root is never made.
    const std::size_t slash = end == 0 ? std::string::npos : p.rfind(kPathDelim, end - 1);
    if (slash == std::string::npos || slash == 0) break;
    if (IsDirectory(p.substr(0, slash))) break;
    end = slash;
  }
  for (auto it = missingEnds.rbegin(); it != missingEnds.rend(); ++it) {
    // A level made meanwhile by someone else counts as made.
    if (mkdir(p.substr(0, *it).c_str(), 0777) != 0 && errno != EEXIST) return false;
  }
  // EEXIST also comes from a plain file of that name, so the result is checked again.
  return IsDirectory(p);
}

std::int64_t FileSizeOf(const std::string& path) {
  struct stat st {};
  if (path.empty() || stat(path.c_str(), &st) != 0) return -1;
  // A folder reports size 0, and a missing path -1.
  return S_ISDIR(st.st_mode) ? 0 : static_cast<std::int64_t>(st.st_size);
}

DayNumber FileTimeStamp(const std::string& path) {
  struct stat st {};
  if (path.empty() || stat(path.c_str(), &st) != 0) return 0;
  return FileTimeToDayNumber(st.st_mtim);
}

bool SetFileTimeStamp(const std::string& path, DayNumber value) {
  const std::optional<struct timespec> modified = DayNumberToFileTime(value);
  // A day number with no file time fails before the file is touched.
  if (path.empty() || !modified) return false;
  struct timespec times[2] = {};
  times[0].tv_nsec = UTIME_OMIT;  // the last-access time stays
  times[1] = *modified;
  // Flags 0 follow a symbolic link and stamp its target.
  return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

bool DiskFreeSpace(const std::string& path, std::int64_t& available, std::int64_t& total) {
  struct statvfs info {};
  if (path.empty() || statvfs(path.c_str(), &info) != 0) return false;
  // f_bavail counts the blocks free to unprivileged users, in units of f_frsize.
  available = static_cast<std::int64_t>(info.f_bavail) * static_cast<std::int64_t>(info.f_frsize);
  total = static_cast<std::int64_t>(info.f_blocks) * static_cast<std::int64_t>(info.f_frsize);
  return true;
}

std::string TempFileName() {
  std::string folder = EnvOrEmpty("TMPDIR");
  if (folder.empty()) folder = "/tmp";
  std::string name = AddBackslash(folder) + "~XXXXXX";
  // mkstemp replaces the six X's in place and creates the file exclusively, hence the writable
  // buffer.
  UniqueFd fd(mkstemp(name.data()));
  if (!fd.valid()) return {};
  if (!fd.close()) {
    // A failed close removes the file, so the caller gets either a usable name or none.
    unlink(name.c_str());
    return {};
  }
  return name;
}

std::string DataHomeFolder(bool perUser) {
  std::string folder;
  if (perUser) {
    // Relative values of the XDG variables are to be ignored.
    folder = EnvOrEmpty("XDG_DATA_HOME");
    if (folder.empty() || folder.front() != kPathDelim) {
      const std::string home = HomeFolder();
      // A relative or missing value falls back to ~/.local/share; with no home folder the result
      // is "".
      folder = home.empty() ? std::string() : AddBackslash(home) + ".local/share";
    }
  } else {
    const std::string dirs = EnvOrEmpty("XDG_DATA_DIRS");
    // This takes the first entry of the colon-separated list; without a ':' it is the whole value.
    folder = dirs.substr(0, dirs.find(':'));
    if (folder.empty() || folder.front() != kPathDelim) folder = "/usr/local/share";
  }
  return folder;
}

std::string ExecutablePath() {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return {};
    // readlink writes no terminator and truncates silently, so only a length short of the buffer
    // is known to be complete.
    if (static_cast<std::size_t>(length) < buffer.size())
      return std::string(buffer.data(), static_cast<std::size_t>(length));
    // Gives up once a buffer above 1 MiB is still filled.
    if (buffer.size() > (1u << 20)) return {};
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace vw
