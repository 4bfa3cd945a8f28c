#pragma once
// Path texts and single file-system queries and changes. Paths use the native separator ("/";
// on Windows a backslash); the functions keep their reference names. Failures are results, never
// exceptions. Texts are UTF-8 on every platform.

#include <cstdint>
#include <string>

#include "util/datetime.h"

namespace vw {

#ifdef _WIN32
inline constexpr char kPathDelim = '\\';
#else
inline constexpr char kPathDelim = '/';
#endif

// "/", and on Windows also "\\": both separate the names of a path there.
inline bool IsPathSeparator(char c) {
  return c == '/' || c == kPathDelim;
}

std::string AddBackslash(const std::string& path);  // appends the native separator
std::string RemoveBackslash(const std::string& path);
// On Windows a path of more than 260 characters gets the long-path prefix "\\?\" (a network
// path "\\?\UNC\"), and every "/" becomes "\"; elsewhere paths have no such limit and this
// is the identity.
std::string LongPathName(const std::string& path);
// On Windows the network name of a path on a mapped drive; elsewhere the identity.
std::string UniversalName(const std::string& path);
std::string RemovePathPrefix(const std::string& text, const std::string& prefix);
std::string ReplaceExtension(const std::string& fileName, const std::string& extension);
std::string ExtractFileName(const std::string& path);
std::string ExtractFilePath(const std::string& path);  // with trailing separator
// A relative path made absolute against the current folder by its text alone: "." and ".."
// names and doubled or trailing separators taken away, no link resolved. An absolute or empty
// path is returned as it is (on Windows every path is made whole by GetFullPathNameW, and one
// taken from the current folder or drive loses its trailing separators too).
std::string AbsolutePathText(const std::string& path);

bool FileExists(const std::string& path);
bool IsDirectory(const std::string& path);
[[nodiscard]] bool ForceDirectoriesLong(const std::string& path);
// toRecycleBin moves into the freedesktop.org Trash; otherwise deletes for good. (Not yet
// on Windows: they come with the file-system layer.)
[[nodiscard]] bool ShellDeleteFile(const std::string& path, bool showProgress, bool ask,
                                   bool toRecycleBin);
[[nodiscard]] bool ShellDeleteDirectory(const std::string& path, bool showProgress, bool ask,
                                        bool toRecycleBin);
std::int64_t FileSizeOf(const std::string& path);  // -1 when missing
DayNumber FileTimeStamp(const std::string& path);  // 0 when missing
[[nodiscard]] bool SetFileTimeStamp(const std::string& path, DayNumber value);
[[nodiscard]] bool DiskFreeSpace(const std::string& path, std::int64_t& available,
                                 std::int64_t& total);
// A new, empty file named "~" and a unique rest, made only for the caller, in the user's
// temporary folder ($TMPDIR or /tmp; on Windows GetTempPathW); "" on failure.
std::string TempFileName();
// The application-data folder: per user $XDG_DATA_HOME (default ~/.local/share), for all users
// the first of $XDG_DATA_DIRS (default /usr/local/share); on Windows the roaming
// application-data folder (failing that the documents folder), for all users ProgramData.
// Without a trailing separator; "" when it cannot be determined.
std::string DataHomeFolder(bool perUser);
// DataHomeFolder + subfolder + program base name, with a trailing separator.
std::string DataFolderPath(const std::string& programFile, const std::string& subfolder,
                           bool perUser, bool create);
std::string ExecutablePath();  // of the running program
std::string HomeFolder();      // $HOME, else the user database; on Windows the user's profile

}  // namespace vw
