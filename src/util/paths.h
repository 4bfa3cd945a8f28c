#pragma once
// Path texts and single file-system queries and changes. Paths use the native "/" separator;
// the functions keep their reference names. Failures are results, never exceptions.

#include <cstdint>
#include <string>

#include "util/datetime.h"

namespace vw {

inline constexpr char kPathDelim = '/';

std::string AddBackslash(const std::string& path);  // appends the native separator
std::string RemoveBackslash(const std::string& path);
std::string LongPathName(const std::string& path);   // identity here
std::string UniversalName(const std::string& path);  // identity here
std::string RemovePathPrefix(const std::string& text, const std::string& prefix);
std::string ReplaceExtension(const std::string& fileName, const std::string& extension);
std::string ExtractFileName(const std::string& path);
std::string ExtractFilePath(const std::string& path);  // with trailing separator
// A relative path made absolute against the current folder by its text alone: "." and ".."
// names and doubled or trailing separators taken away, no link resolved. An absolute or empty
// path is returned as it is.
std::string AbsolutePathText(const std::string& path);

bool FileExists(const std::string& path);
bool IsDirectory(const std::string& path);
[[nodiscard]] bool ForceDirectoriesLong(const std::string& path);
// toRecycleBin moves into the freedesktop.org Trash; otherwise deletes for good.
[[nodiscard]] bool ShellDeleteFile(const std::string& path, bool showProgress, bool ask,
                                   bool toRecycleBin);
[[nodiscard]] bool ShellDeleteDirectory(const std::string& path, bool showProgress, bool ask,
                                        bool toRecycleBin);
std::int64_t FileSizeOf(const std::string& path);  // -1 when missing
DayNumber FileTimeStamp(const std::string& path);  // 0 when missing
[[nodiscard]] bool SetFileTimeStamp(const std::string& path, DayNumber value);
[[nodiscard]] bool DiskFreeSpace(const std::string& path, std::int64_t& available,
                                 std::int64_t& total);
std::string TempFileName();  // "" on failure
// XDG data home (per user) + subfolder + program base name, with a trailing separator.
std::string DataFolderPath(const std::string& programFile, const std::string& subfolder,
                           bool perUser, bool create);
std::string ExecutablePath();  // of the running program

}  // namespace vw
