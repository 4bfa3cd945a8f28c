#pragma once
// Start at log-on: an XDG autostart entry $XDG_CONFIG_HOME/autostart/<displayname>.desktop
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

// Writes the entry for `filename` (started with kStartMinimizedFlag); false when no file
// exists there or the entry cannot be written. The entry is replaced atomically.
bool RunOnWinStartupSet(const std::string& displayname, const std::string& filename);
// Removes the entry; false when there was none or it cannot be removed.
bool RunOnWinStartupDelete(const std::string& displayname);
bool RunOnWinStartupExists(const std::string& displayname);

// Where the entry for `displayname` lives.
std::string AutostartEntryPath(const std::string& displayname);
// One argument of an Exec line: double-quoted, with ", `, $ and \ escaped by a backslash and
// % doubled, then escaped again for the string level (\ -> \\, line breaks and tabs as \n,
// \r, \t) as the Desktop Entry format requires.
std::string QuoteExecArgument(const std::string& argument);

}  // namespace vw
