#pragma once
// The engine fixture with the helpers the suites use to shape their trees (through the
// file-system layer, so the same on both systems).

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "common/file_tools.h"
#include "engine_run_fixture.h"
#include "util/unique_fd.h"
#ifndef _WIN32
#include "common/as_nobody.h"
#endif

namespace vw::testing {

// Makes a chain of 200-character folders below `root`, longer than `minBytes` in all, with the
// file "deep.txt" ("deep") at its bottom; descriptor-relative, as paths that long cannot be
// used. Returns the name of the first folder (to remove the tree by descriptors), or "" when
// the tree could not be made.
inline std::string MakeDeepTree(const std::string& root, std::size_t minBytes) {
  const std::string name(200, 'd');
  UniqueFd folder(fs::OpenFolder(root));
  for (std::size_t depth = 0; folder.valid() && depth * 201 < minBytes; ++depth) {
    folder = UniqueFd(fs::MakeFolderAt(folder.get(), name, 0700) == 0
                          ? fs::OpenFolderAt(folder.get(), name)
                          : -1);
  }
  if (!folder.valid()) return "";
  UniqueFd file(fs::CreateNewFileAt(folder.get(), "deep.txt", 0600));
  if (!file.valid()) return "";
  return fs::Write(file.get(), "deep", 4) == 4 ? name : "";
}

}  // namespace vw::testing
