#pragma once
// Start at log-on: an XDG autostart entry $XDG_CONFIG_HOME/autostart/<displayName>.desktop
// (default ~/.config) whose Exec line starts the program with kStartMinimizedFlag, so only
// the start at log-on is minimized. The settings window's check box reflects whether the
// entry exists, not the settings file.

#include <string>

namespace vw {

// The argument the entry passes: the program starts with its window minimized.
inline constexpr const char* kStartMinimizedFlag = "--minimized";
// The entry's icon (the name the installed icon has in the icon theme) and comment.
inline constexpr const char* kAutostartIconName = "vaultwick";
inline constexpr const char* kAutostartComment = "Mirror folders into backup folders on a schedule";

// Writes the entry for `programFile` (started with kStartMinimizedFlag); false when no file
// exists there or the entry cannot be written. The entry is replaced atomically.
[[nodiscard]] bool WriteAutostartEntry(const std::string& displayName,
                                       const std::string& programFile);
// Removes the entry; false when there was none or it cannot be removed.
[[nodiscard]] bool RemoveAutostartEntry(const std::string& displayName);
bool AutostartEntryExists(const std::string& displayName);

// Where the entry for `displayName` lives.
std::string AutostartEntryPath(const std::string& displayName);
// One argument of an Exec line: double-quoted, with ", `, $ and \ escaped by a backslash and
// % doubled, then escaped again for the string level (\ -> \\, line breaks and tabs as \n,
// \r, \t) as the Desktop Entry format requires.
std::string QuoteExecArgument(const std::string& argument);

}  // namespace vw
