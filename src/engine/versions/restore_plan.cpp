/*
 * Builds a restore plan by walking the chosen version from the asked-for entry down, listing each
 * folder before what it holds and probing each entry's place in the destination before anything is
 * written. PlanRestore finds and checks the entry and adds the parent folders when asked, Planner
 * adds entries and recurses into folders, and EntriesInTheWay reads the probes afterwards to
 * decide what blocks.
 */
#include "engine/versions/restore_plan.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include "engine/fast_copy.h"
#include "engine/versions/folder_at.h"
#include "engine/versions/versions_place.h"
#include "platform/file_system.h"

namespace vw {
namespace {

Destination Probe(const TreeRoot& destination, const std::vector<std::string>& to) {
  if (to.empty()) return Destination::Folder;  // the destination's top, which is there
  UniqueFd parent = destination.Open(ParentNames(to));
  fs::FileStat st;
  // A missing parent also gives ENOENT, so an entry below a folder not yet made is Missing; any
  // other failure is Unreachable.
  if (!parent || fs::StatAt(parent.get(), to.back(), &st) != 0)
    return errno == ENOENT ? Destination::Missing : Destination::Unreachable;
  return S_ISDIR(st.st_mode) ? Destination::Folder : Destination::Other;
}

class Planner {
 public:
  Planner(const TreeRoot& version, const TreeRoot& destination, RestorePlan& plan)
      : version_(version), destination_(destination), plan_(plan) {}

  void Add(const std::vector<std::string>& from, const std::vector<std::string>& to,
           const fs::FileStat& st) {
    // The destination is probed once, here; folders add to neither the byte nor the file count.
    PlannedEntry entry{from, to, S_ISDIR(st.st_mode), st, Probe(destination_, to)};
    if (!entry.folder) {
      plan_.bytes += st.st_size;
      ++plan_.files;
    }
    plan_.entries.push_back(std::move(entry));
  }

  // What the folder `folder` holds, as the backup has it: its files and its folders but the
  // versions folder; no links, no copy leftovers.
  void AddContent(int folder, const std::vector<std::string>& from,
                  const std::vector<std::string>& to) {
    const Result<std::vector<std::string>> names = ReadFolderNames(folder);
    if (!names.ok()) {
      plan_.unreadable.push_back(version_.PathOf(from) + " (" + names.error() + ")");
      return;
    }
    for (const std::string& name : names.value()) {
      fs::FileStat st;
      // An entry that cannot be stat'ed is skipped silently, whereas a folder that cannot be
      // opened is listed as unreadable.
      if (fs::StatAt(folder, name, &st) != 0) continue;
      std::vector<std::string> innerFrom = from, innerTo = to;
      innerFrom.push_back(name);
      innerTo.push_back(name);
      if (S_ISREG(st.st_mode) && !IsCopyTemporaryName(name)) {
        Add(innerFrom, innerTo, st);
      } else if (S_ISDIR(st.st_mode) && name != kVersionsFolderName) {
        Add(innerFrom, innerTo, st);
        UniqueFd inner = OpenFolderAt(folder, name);
        if (inner)
          AddContent(inner.get(), innerFrom, innerTo);
        else
          plan_.unreadable.push_back(version_.PathOf(innerFrom) + " (" + std::strerror(errno) +
                                     ")");
      }
    }
  }

 private:
  const TreeRoot& version_;
  const TreeRoot& destination_;
  RestorePlan& plan_;
};

}  // namespace

RestorePlan PlanRestore(const TreeRoot& version, const std::vector<std::string>& from,
                        const TreeRoot& destination, const std::vector<std::string>& to,
                        bool withParents) {
  RestorePlan plan;
  // The versions folder is no part of any version: restoring it would pour out every kept file.
  if (std::find(from.begin(), from.end(), kVersionsFolderName) != from.end()) return plan;
  UniqueFd parent = version.Open(ParentNames(from));
  fs::FileStat st;
  // With no names the version's top itself is stat'ed; anything but a file or a folder leaves
  // found false.
  if (!parent ||
      (from.empty() ? fs::StatOpen(parent.get(), &st)
                    : fs::StatAt(parent.get(), from.back(), &st)) != 0 ||
      !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)))
    return plan;
  plan.found = true;
  Planner planner(version, destination, plan);
  // For {"a","b","c.txt"} this adds {"a"} and {"a","b"}, each going to the same names below the
  // destination; a prefix that cannot be opened is skipped.
  for (std::size_t k = 1; withParents && k < from.size(); ++k) {
    const std::vector<std::string> names(from.begin(),
                                         from.begin() + static_cast<std::ptrdiff_t>(k));
    fs::FileStat folder;
    UniqueFd fd = version.Open(names);
    if (fd && fs::StatOpen(fd.get(), &folder) == 0) planner.Add(names, names, folder);
  }
  planner.Add(from, to, st);
  if (S_ISDIR(st.st_mode)) {
    // With no names the parent descriptor is already the top folder, so it is moved rather than
    // reopened.
    UniqueFd folder = from.empty() ? std::move(parent) : OpenFolderAt(parent.get(), from.back());
    if (folder) planner.AddContent(folder.get(), from, to);
  }
  return plan;
}

std::vector<const PlannedEntry*> EntriesInTheWay(const RestorePlan& plan, bool replace) {
  std::vector<const PlannedEntry*> inTheWay;
  for (const PlannedEntry& entry : plan.entries) {
    // Missing and Unreachable places never block; a folder may land on an existing folder, and a
    // file on an existing file only with replace.
    const bool blocks = entry.folder ? entry.found == Destination::Other
                                     : entry.found == Destination::Folder ||
                                           (entry.found == Destination::Other && !replace);
    if (blocks) inTheWay.push_back(&entry);
  }
  return inTheWay;
}

}  // namespace vw
