#pragma once
// Shaping and reading a test's tree the same way on both systems: status without following a
// link, file times, permission bits, link texts through the file-system layer, and links planted
// where the program under test must find them (symlink on Linux; under wine by the host's `ln`,
// since wine makes no symbolic links of its own).

#include <ctime>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace vw::testing {

// The separator the program writes in its paths and log lines.
#ifdef _WIN32
inline constexpr char kSeparator = '\\';
#else
inline constexpr char kSeparator = '/';
#endif

// `path` with each "/" as the native separator: a path as the program writes it in its lines.
std::string Native(std::string path);

// Under wine a link of the host can be found but never removed as itself (through its handle
// wine would remove its target), so a run leaves it where it stands: the checks that it was
// replaced are skipped there with this reason, after those that nothing behind it changed.
inline constexpr const char* kWineKeepsHostLinks =
    "wine cannot remove a host link as itself: the link stays (what it leads to is untouched)";

// The entry's own status (a link's, never its target's); all zero when it is missing.
fs::FileStat StatOf(const std::string& path);
bool Exists(const std::string& path);
// Sets the last access and modification times; false on a failure.
bool SetMtime(const std::string& path, std::time_t seconds, long nanoseconds = 0);
// Sets the permission bits (on Windows the owner's write bit is the read-only attribute).
bool SetModeOf(const std::string& path, fs::FileMode mode);
// The text of the link at `path`; "" when there is none.
std::string LinkTextOf(const std::string& path);

// Links made at `at`, leading to `to`, as a program would meet them. Under wine they are
// host links, which the program must never remove (through its handle wine would remove the
// target): the planter removes them at its end, before the temporary folder goes.
class LinkPlanter {
 public:
  LinkPlanter() = default;
  ~LinkPlanter();
  LinkPlanter(const LinkPlanter&) = delete;
  LinkPlanter& operator=(const LinkPlanter&) = delete;

  // False when no link could be made (on Windows without wine).
  bool Plant(const std::string& to, const std::string& at);
  // A link whose text is `text` as it stands ("/" between names), relative to the link's own
  // folder: loops, dangling links and links within a tree.
  bool PlantText(const std::string& text, const std::string& at);
  // Removes the links planted so far.
  void RemoveAll();

 private:
  std::vector<std::string> planted_;
};

}  // namespace vw::testing
