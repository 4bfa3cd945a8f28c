#pragma once
// Where one backup item keeps its mirror and the files its runs deleted or replaced:
//   <target>/<mirror name>                                   the mirror
//   <target>/.vaultwick-versions/<mirror name>/<stamp>/...   what each run kept
// With "Don't create directory" the mirror is the target itself and the stamps lie directly
// in <target>/.vaultwick-versions (no listing enters a folder of that name).

#include <string>
#include <vector>

namespace vw {

inline constexpr const char* kVersionsFolderName = ".vaultwick-versions";

struct VersionsPlace {
  std::string target;      // the item's target folder as the file system resolves it
  std::string mirrorName;  // one name; "" when the mirror is the target itself

  std::string Mirror() const;
  // The names of the versions folder below the target (".vaultwick-versions" [, <mirror
  // name>]), which is opened from the target one name at a time without following links.
  std::vector<std::string> VersionsBelowTarget() const;
  std::string Versions() const;  // the same as a full path
};

// The place of the item `source` -> `target` under the "Don't create directory" setting.
VersionsPlace VersionsPlaceOf(const std::string& source, const std::string& target,
                              bool dontCreateDir);

}  // namespace vw
