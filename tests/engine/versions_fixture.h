#pragma once
// A backup item's folders for the versions store and the restore: a target with a mirror
// "M", run folders made by hand, and trees read back as path -> content.

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "common/file_tools.h"
#include "common/temp_dir.h"
#include "engine/versions/versions_place.h"
#include "util/datetime.h"
#include "util/physical_path.h"

namespace vw::testing {

// Every entry below `root` without following links: a file's content, "<dir>" for a folder,
// "-> text" for a link. Empty when `root` is missing. Keys use "/" on both systems.
inline std::map<std::string, std::string> TreeOf(const std::string& root) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> tree;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const std::string relative = it->path().lexically_relative(root).generic_string();
    if (S_ISLNK(StatOf(it->path().string()).st_mode)) {
      tree[relative] = "-> " + LinkTextOf(it->path().string());
      it.disable_recursion_pending();
    } else if (it->is_directory())
      tree[relative] = "<dir>";
    else
      tree[relative] = ReadFile(it->path().string());
  }
  return tree;
}

inline fs::FileMode ModeOf(const std::string& path) {
  return StatOf(path).st_mode & 07777;
}

inline DayNumber At(int year, int month, int day, int hour = 12, int minute = 0, int second = 0) {
  return EncodeDateTime({year, month, day, hour, minute, second, 0});
}

struct VersionsFixture {
  VersionsFixture() : target(PhysicalPath(temp.MakeDir("tgt"))) {}

  VersionsPlace Place() const { return {target, mirrorName}; }
  std::string Mirror() const { return Place().Mirror(); }
  std::string Versions() const { return Place().Versions(); }
  // Writes `relative` below the mirror, or below the run folder `stamp`.
  std::string InMirror(const std::string& relative, const std::string& content) const {
    return WriteAt(Mirror() + "/" + relative, content);
  }
  std::string Kept(const std::string& stamp, const std::string& relative,
                   const std::string& content) const {
    return WriteAt(Versions() + "/" + stamp + "/" + relative, content);
  }
  static std::string WriteAt(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    return path;
  }

  TempDir temp;
  std::string target;
  std::string mirrorName = "M";
};

}  // namespace vw::testing
