#pragma once
// Where a downloaded installer is verified and kept until it is started: a folder of the
// data folder that only this user may enter ("updates", mode 0700), inside a data folder
// whose entries, and those of every folder above it, no other user may rename or replace.
// So the installer that is started is the one whose signature was checked.

#include <string>

#include "util/result.h"

namespace vw {

inline constexpr const char* kInstallerFolderName = "updates";

// True when `folder` and every folder above it are owned by this user or root and cannot be
// written by others (a sticky folder such as /tmp counts as safe: others cannot rename
// what is ours there). Group write counts only for our own group.
bool OnlyOwnerCanChange(const std::string& folder);

// Makes `folder` (a real folder, not a link) owned by this user with mode 0700, creating it
// when missing. Fails with the reason when that cannot be had.
Status MakePrivateFolder(const std::string& folder);

}  // namespace vw
