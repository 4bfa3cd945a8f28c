/*
 * Builds the name and path of the folder a backup item mirrors into, and checks that folder
 * against its own source and, when synchronizing, against every other item's folder.
 * CheckItemFolders fills one ItemFolderCheck that ItemFoldersAllowed and ItemFolderLogLine both
 * read, so one finding gives the error box text and the run's log line in the same terms.
 */
#include "settings/item_folders.h"

#include "util/paths.h"
#include "util/physical_path.h"

namespace vw {
namespace {

// True when either path lies within the other, in whichever direction, so nesting both ways counts
// as one conflict.
bool Overlap(const std::string& a, const std::string& b) {
  return PathWithin(a, b) || PathWithin(b, a);
}

// The error box's text for a problem found.
std::string RefusalText(const ItemFolderCheck& check) {
  const std::string& w = check.workingFolder;
  switch (check.problem) {
    case FolderProblem::None:
      break;
    case FolderProblem::NameTooLong:
      return "The backup folder name made from the source folder would be longer than " +
             std::to_string(kMaxFolderNameBytes) + " bytes.";
    case FolderProblem::IsSource:
      return "The backup folder " + w + " would be the source folder itself.";
    case FolderProblem::InsideSource:
      return "The backup folder " + w + " would lie inside the source folder " + check.other + ".";
    case FolderProblem::AroundSource:
      return "The backup folder " + w + " would contain the source folder " + check.other + ".";
    case FolderProblem::OverlapsOtherItem:
      return "The backup folder " + w + " would overlap the backup folder " + check.other +
             " of another item;\rsynchronizing would delete one backup with the other.";
  }
  return "";
}

}  // namespace

// Keeps only ASCII letters and digits in order, e.g. "C:\Users\Docs" gives "CUsersDocs"; other
// bytes are dropped, so a source with none of these gives "" and the files go into the target
// itself.
std::string MirrorFolderName(const std::string& source, bool dontCreateDir) {
  if (dontCreateDir) return "";
  std::string name;
  for (char c : source)
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) name += c;
  return name;
}

std::string MirrorFolderPath(const std::string& target, const std::string& name) {
  return name.empty() ? target : AddBackslash(target) + name;
}

ItemFolderCheck CheckItemFolders(const std::string& source, const std::string& target,
                                 const std::vector<BackupItem>& items, int ownRow,
                                 const ItemFolderRules& rules) {
  ItemFolderCheck check;
  check.name = MirrorFolderName(source, rules.dontCreateDir);
  // Tested before any path is resolved, so for NameTooLong workingFolder stays empty and only
  // `name` is meaningful to the reporters.
  if (check.name.size() > kMaxFolderNameBytes) {
    check.problem = FolderProblem::NameTooLong;
    return check;
  }
  // Both target and source are resolved with PhysicalPath, so a link cannot hide that the two
  // folders are the same or nested; every comparison below uses these resolved paths.
  check.workingFolder = MirrorFolderPath(PhysicalPath(target), check.name);
  const std::string physicalSource = PhysicalPath(source);
  // Preset to the source so the three source problems can name it.
  check.other = physicalSource;
  if (check.workingFolder == physicalSource) {
    check.problem = FolderProblem::IsSource;
  } else if (PathWithin(check.workingFolder, physicalSource)) {
    check.problem = FolderProblem::InsideSource;
  } else if (PathWithin(physicalSource, check.workingFolder)) {
    check.problem = FolderProblem::AroundSource;
  }
  // The first source problem wins; other items are checked only when synchronize is on.
  if (check.problem != FolderProblem::None || !rules.synchronize) return check;

  for (std::size_t n = 0; n < items.size(); ++n) {
    // A row number outside the list, such as -1 for an item not yet added, skips nothing.
    if (static_cast<int>(n) == ownRow) continue;
    const std::string& otherSource = items[n].Source();
    const std::string& otherTarget = items[n].Target();
    // Rows without a source or a target have no working folder to collide with.
    if (otherSource.empty() || otherTarget.empty()) continue;
    const std::string otherName = MirrorFolderName(otherSource, rules.dontCreateDir);
    const std::string otherFolder = MirrorFolderPath(PhysicalPath(otherTarget), otherName);
    if (!Overlap(check.workingFolder, otherFolder)) continue;
    // The same source into the same folder: both rows keep the same mirror.
    if (otherFolder == check.workingFolder && PhysicalPath(otherSource) == physicalSource) continue;
    // The first conflicting row is reported; `other` becomes its working folder.
    check.problem = FolderProblem::OverlapsOtherItem;
    check.other = otherFolder;
    return check;
  }
  // No problem: `other` is emptied so it does not name the source.
  check.other.clear();
  return check;
}

// A default Status is success.
Status ItemFoldersAllowed(const ItemFolderCheck& check) {
  if (check.problem == FolderProblem::None) return {};
  return Error(RefusalText(check));
}

std::string ItemFolderLogLine(const ItemFolderCheck& check) {
  const std::string w = "Backup folder [" + check.workingFolder + "]";
  switch (check.problem) {
    case FolderProblem::None:
      return "";
    case FolderProblem::NameTooLong:
      return "Backup folder name " + check.name + " is longer than " +
             std::to_string(kMaxFolderNameBytes) + " bytes.. Skipping.";
    case FolderProblem::IsSource:
      return w + " is the source folder.. Skipping.";
    case FolderProblem::InsideSource:
      return w + " lies inside source folder [" + check.other + "].. Skipping.";
    case FolderProblem::AroundSource:
      return w + " contains source folder [" + check.other + "].. Skipping.";
    case FolderProblem::OverlapsOtherItem:
      return w + " overlaps backup folder [" + check.other + "] of another item.. Skipping.";
  }
  return "";
}

}  // namespace vw
