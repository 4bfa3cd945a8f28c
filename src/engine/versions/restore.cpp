/*
 * Restores one entry of the backup in two stages: a plan of every folder and file is made and
 * checked first, and files are written only when nothing stands in the way. RestoreVersion splits
 * the path, refuses a mirror that is a link or file and destinations inside the backup, and lists
 * what blocks. Restorer then walks the plan's entries in order, making folders and copying files
 * through CopyFileInto while it drives both progress bars and watches the abort flag. Its counters
 * and failed_ decide the outcome.
 */
#include "engine/versions/restore.h"

#include <cerrno>
#include <cstring>

#include "engine/backup_folders.h"
#include "engine/part_file_leftovers.h"
#include "engine/versions/copy_into.h"
#include "engine/versions/folder_at.h"
#include "engine/versions/relative_path.h"
#include "engine/versions/restore_plan.h"
#include "engine/versions/version_browse.h"
#include "util/physical_path.h"

namespace vw {
namespace {

// Refusal lines shown before the rest are only counted.
constexpr std::size_t kInTheWayShown = 10;

// The three lines match EntriesInTheWay's cases: a file where a folder goes, a folder where a file
// goes, or an existing file where a file goes without replace.
std::string InTheWayLine(const PlannedEntry& entry, const std::string& path) {
  if (entry.folder) return "..file " + path + " is in the way of a folder";
  if (entry.found == Destination::Folder) return "..folder " + path + " is in the way of a file";
  return "..file " + path + " exists";
}

class Restorer {
 public:
  Restorer(EngineContext& context, const RestoreRequest& request, const TreeRoot& version,
           const TreeRoot& destination, const RestorePlan& plan)
      : context_(context),
        request_(request),
        version_(version),
        destination_(destination),
        plan_(plan) {}

  RestoreResult Run() {
    RestoreResult result;
    result.files = plan_.files;
    Host& host = context_.host;
    host.SetProgressVisible(ProgressBar::Overall, true);
    host.SetProgressVisible(ProgressBar::File, true);
    host.SetProgressCaption(ProgressBar::Overall, "restoring files");
    bool interrupted = false;
    // The plan lists each folder before what it holds, so a folder is made before files are copied
    // into it; the abort is checked before each entry.
    for (const PlannedEntry& entry : plan_.entries) {
      if (context_.state.abort) {
        interrupted = true;
        break;
      }
      if (entry.folder) {
        MakeFolder(entry);
      } else if (CopyFile(entry)) {
        ++result.restored;
      }
    }
    // An abort that came after the last file cut nothing short.
    interrupted = interrupted || (context_.state.abort && result.restored < plan_.files);
    host.SetProgressVisible(ProgressBar::Overall, false);
    host.SetProgressVisible(ProgressBar::File, false);
    if (interrupted) context_.Log("..restore interrupted by user.");
    // Restored needs every planned file written, every folder read and every folder made; anything
    // short of that is Incomplete.
    result.outcome = interrupted ? RestoreOutcome::Interrupted
                     : result.restored == plan_.files && plan_.unreadable.empty() && !failed_
                         ? RestoreOutcome::Restored
                         : RestoreOutcome::Incomplete;
    return result;
  }

 private:
  void MakeFolder(const PlannedEntry& entry) {
    if (entry.to.empty()) return;  // the destination itself
    const std::string path = destination_.PathOf(entry.to);
    // The parent is reached from the destination's top one name at a time; when it cannot be
    // opened, the errno of that failure is the logged reason.
    UniqueFd parent = destination_.Open(ParentNames(entry.to));
    const Result<UniqueFd> made = parent
                                      ? MakeFolderAt(parent.get(), entry.to.back(), entry.version)
                                      : Error(std::strerror(errno));
    if (!made.ok()) {
      failed_ = true;
      context_.Log("..failed to create directory " + path + " (" + made.error() + ")");
    } else if (entry.found == Destination::Missing) {
      context_.LogAction("..directory " + path + " created");
    }
  }

  bool CopyFile(const PlannedEntry& entry) {
    ++fileNumber_;
    context_.ShowRecordProgress(0, fileNumber_, static_cast<std::size_t>(plan_.files));
    CopyIntoRequest copy;
    UniqueFd from = version_.Open(ParentNames(entry.from));
    UniqueFd to = destination_.Open(ParentNames(entry.to));
    // Leftover temporary files of restores killed earlier are removed from this folder before the
    // new copy is staged in it.
    if (to) leftovers_.SweepFolder(to.get());
    copy.fromFolder = from.get();
    copy.fromName = entry.from.back();
    copy.fromPath = version_.PathOf(entry.from);
    copy.toFolder = to.get();
    copy.toName = entry.to.back();
    copy.toPath = destination_.PathOf(entry.to);
    copy.replace = request_.replace;
    copy.progress = [this](const std::string&, const std::string&, std::int64_t total,
                           std::int64_t copied, const std::string&, bool& stop) {
      ShowBytes(total, copied);
      // Setting stop from the abort flag ends the current file's copy, which then leaves nothing
      // at the destination.
      stop = context_.state.abort;
    };
    const Status copied = from && to ? CopyFileInto(copy) : Error(std::strerror(errno));
    // Counted even when the copy fails, so the overall bar moves past a failed file.
    bytesDone_ += entry.version.st_size;
    if (!copied.ok()) {
      // A copy that the abort stopped is told once, by the abort's own line.
      if (!context_.state.abort)
        context_.Log("..failed to restore file " + copy.toPath + " (" + copied.error() + ")");
      return false;
    }
    context_.LogAction("..file " + copy.toPath + " restored");
    return true;
  }

  void ShowBytes(std::int64_t total, std::int64_t copied) {
    // With 50 of 200 bytes copied the file bar shows 25; the overall bar adds the bytes of files
    // already done, so 300 done of 1000 planned shows (300+50)*100/1000 = 35.
    if (total > 0) context_.SetFileBar(static_cast<int>(copied * 100 / total));
    if (plan_.bytes > 0)
      context_.host.SetProgressPosition(
          ProgressBar::Overall, static_cast<int>((bytesDone_ + copied) * 100 / plan_.bytes));
    context_.host.ProcessMessages();
  }

  EngineContext& context_;
  const RestoreRequest& request_;
  const TreeRoot& version_;
  const TreeRoot& destination_;
  const RestorePlan& plan_;
  // Counts every file tried, failures included, for the record progress.
  std::size_t fileNumber_ = 0;
  std::int64_t bytesDone_ = 0;
  // Set only when a folder cannot be made; failed files show in the restored count instead.
  bool failed_ = false;
  PartFileLeftovers leftovers_;  // of restores killed before this one
};

// A restore into the backup itself would change what it is restored from.
bool InsideBackup(const VersionsPlace& place, const std::string& path) {
  // The physical path is compared against both the mirror and the versions folder.
  const std::string physical = PhysicalPath(path);
  return PathWithin(physical, place.Mirror()) || PathWithin(physical, place.Versions());
}

}  // namespace

RestoreResult RestoreVersion(EngineContext& context, const RestoreRequest& request) {
  RestoreResult result;
  const Result<std::vector<std::string>> split = SplitRelativePath(request.path);
  if (!split.ok()) {
    // Taken for no names, it would restore the whole backup.
    result.outcome = RestoreOutcome::Refused;
    context.Log("Restore refused: " + split.error() + ".");
    return result;
  }
  const std::vector<std::string>& from = split.value();
  std::vector<std::string> to;
  if (request.intoDestination) {
    // With no names ("."), `to` stays empty and everything goes into the destination itself;
    // otherwise only the last name is kept, so "docs/report.txt" goes to "report.txt".
    if (!from.empty()) to.push_back(from.back());
  } else {
    to = from;
  }
  const TreeRoot version = VersionTreeRoot(request.place, request.stamp);
  const TreeRoot destination{request.destination, {}};
  const std::string fromPath = version.PathOf(from), toPath = destination.PathOf(to);
  context.Log("Restoring [" + fromPath + "] to [" + toPath + "]..");
  // A link put in the mirror's place would restore someone else's files, with their bits.
  if (request.stamp.empty()) {
    const BackupFoldersOpening mirror =
        BackupFolders::Open(request.place.target, request.place.mirrorName);
    if (mirror.failure == BackupFoldersOpening::Failure::MirrorNoFolder) {
      result.outcome = RestoreOutcome::Refused;
      context.Log("Restore refused: backup folder [" + request.place.Mirror() +
                  "] is a link or a file, not a folder.");
      return result;
    }
  }
  if (InsideBackup(request.place, toPath)) {
    result.outcome = RestoreOutcome::Refused;
    context.Log("Restore refused: [" + toPath + "] lies inside the backup.");
    return result;
  }
  const RestorePlan plan = PlanRestore(version, from, destination, to, !request.intoDestination);
  if (!plan.found) {
    // The result keeps its default NotFound outcome and zero counts.
    context.Log("..[" + fromPath + "] not found.. Nothing restored.");
    return result;
  }
  // Unreadable folders do not stop the restore; they only make its outcome Incomplete.
  for (const std::string& folder : plan.unreadable) context.Log("..failed to read " + folder);
  result.files = plan.files;
  const std::vector<const PlannedEntry*> inTheWay = EntriesInTheWay(plan, request.replace);
  if (!inTheWay.empty()) {
    // With 14 in the way, 10 lines are shown, then "..and 4 more".
    for (std::size_t k = 0; k < inTheWay.size() && k < kInTheWayShown; ++k)
      context.Log(InTheWayLine(*inTheWay[k], destination.PathOf(inTheWay[k]->to)));
    if (inTheWay.size() > kInTheWayShown)
      context.Log("..and " + std::to_string(inTheWay.size() - kInTheWayShown) + " more");
    context.Log("Restore refused: " + std::to_string(inTheWay.size()) +
                " in the way, nothing written.");
    // Only files blocked by an existing file are counted, since replace would let those through;
    // clashes of kind are not.
    for (const PlannedEntry* entry : inTheWay)
      if (!entry->folder && entry->found == Destination::Other) ++result.existing;
    result.outcome = RestoreOutcome::Refused;
    return result;
  }
  // Run builds its own result, which replaces this one; its files count is set again from the
  // plan.
  result = Restorer(context, request, version, destination, plan).Run();
  context.Log("Restore ready: " + std::to_string(result.restored) + "/" +
              std::to_string(result.files) + " files restored");
  return result;
}

}  // namespace vw
