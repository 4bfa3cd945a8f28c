#pragma once
// Start at log-on. The settings window's check box reflects whether the entry exists, not
// the settings file.
//
// Linux: an XDG autostart entry $XDG_CONFIG_HOME/autostart/<displayName>.desktop (default
// ~/.config) whose Exec line starts the program with kStartMinimizedFlag, so only the start
// at log-on is minimized.
// Windows: the text value <displayName> under the current user's Run key, holding the
// program's full path in double quotes and no argument: the program minimizes itself at
// every start while the entry exists.

#include <string>

namespace vw {

// The argument the Linux entry passes: the program starts with its window minimized.
inline constexpr const char* kStartMinimizedFlag = "--minimized";

// Writes the entry for `programFile`; false when no file exists there or the entry cannot
// be written.
[[nodiscard]] bool WriteAutostartEntry(const std::string& displayName,
                                       const std::string& programFile);
// Removes the entry; false when there was none or it cannot be removed.
[[nodiscard]] bool RemoveAutostartEntry(const std::string& displayName);
bool AutostartEntryExists(const std::string& displayName);

#ifdef _WIN32
// The key below HKEY_CURRENT_USER that holds the entries.
inline constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// The value's text for a program's full path: the path in double quotes.
std::string RunValueData(const std::string& programPath);
#else
// The entry's icon (the name the installed icon has in the icon theme) and comment.
inline constexpr const char* kAutostartIconName = "vaultwick";
inline constexpr const char* kAutostartComment = "Mirror folders into backup folders on a schedule";

// Where the entry for `displayName` lives.
std::string AutostartEntryPath(const std::string& displayName);
// One argument of an Exec line: double-quoted, with ", `, $ and \ escaped by a backslash and
// % doubled, then escaped again for the string level (\ -> \\, line breaks and tabs as \n,
// \r, \t) as the Desktop Entry format requires.
std::string QuoteExecArgument(const std::string& argument);
#endif

}  // namespace vw
