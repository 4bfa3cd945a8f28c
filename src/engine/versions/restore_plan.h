#pragma once
// What a restore will write, worked out before anything is written: every folder and file
// of the chosen version with the place it goes to, and what stands in the way there.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/versions/tree_root.h"
#include "platform/file_system.h"

namespace vw {

// What is at an entry's destination now.
enum class Destination { Missing, Folder, Other, Unreachable };

struct PlannedEntry {
  std::vector<std::string> from;  // below the version's top
  std::vector<std::string> to;    // below the destination's top
  bool folder = false;
  fs::FileStat version{};  // the version's own (size, bits, owner)
  Destination found = Destination::Missing;
};

struct RestorePlan {
  bool found = false;                 // the version has the entry asked for
  std::vector<PlannedEntry> entries;  // each folder before what it holds
  std::int64_t bytes = 0;             // of all files
  int files = 0;
  std::vector<std::string> unreadable;  // "<folder> (<reason>)" for folders not read
};

// The entry `from` of `version` restored to `to` below `destination`. With `withParents`, the
// folders leading to it are part of the plan too (made like the version's when missing).
RestorePlan PlanRestore(const TreeRoot& version, const std::vector<std::string>& from,
                        const TreeRoot& destination, const std::vector<std::string>& to,
                        bool withParents);

// The destination's entries that keep the plan from going ahead: a file where a folder goes or
// the other way round, and (unless `replace`) an existing file where a file goes.
std::vector<const PlannedEntry*> EntriesInTheWay(const RestorePlan& plan, bool replace);

}  // namespace vw
