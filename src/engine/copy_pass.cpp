#include "engine/copy_pass.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <unistd.h>

#include <cmath>
#include <cstring>

#include "engine/copy_decision.h"
#include "engine/long_path.h"
#include "engine/mirror_modes.h"
#include "engine/mirror_writer.h"
#include "engine/root_mapping.h"
#include "settings/item_folders.h"
#include "util/paths.h"
#include "util/text.h"

namespace vw {

std::string MirrorSubfolderName(const Settings& settings, const std::string& source) {
  return MirrorFolderName(source, settings.dontcreatedir);
}

std::string TargetSubfolderName(EngineContext& context, const std::string& source) {
  std::string name = MirrorSubfolderName(context.settings, source);
  if (name.size() > 260)
    context.LogAction("Note: Very long name " + name + " (" + std::to_string(name.size()) + "/" +
                      std::to_string(260) + ")");
  return name;
}

void CopyProgress(EngineContext& context, const std::string& source, const std::string&,
                  std::int64_t total, std::int64_t copied, const std::string& error, bool& stop) {
  if (copied > 0 && total > 0) {
    // Halves to even, as the default rounding mode does.
    context.SetFileBar(static_cast<int>(
        std::nearbyint(static_cast<double>(copied) * 100.0 / static_cast<double>(total))));
    context.host.SetProgressCaption(ProgressBar::File,
                                    ExtractFileName(source) + " (" + FormatSize(copied) + ")");
    if (context.state.copyProgressPump.Due()) context.host.ProcessMessages();
  }
  if (!error.empty()) {
    context.state.SetLastCopyErrorMsg(error);
    context.state.stopCopy = true;
  }
  stop = context.state.stopCopy;
}

namespace {

bool SourceStillThere(const std::string& path) {
  struct stat st;
  return StatLong(path, st, false) && !S_ISDIR(st.st_mode);
}

void MatchSourceMode(EngineContext& context, MirrorWriter& mirror, const std::string& source,
                     std::string_view relativeFolder, const std::string& leaf,
                     const std::string& dst) {
  struct stat st;
  if (StatLong(source, st, false) && !mirror.MatchSource(relativeFolder, leaf, st, false))
    context.Log("..failed to set " + dst + " attributes");
}

// The owner and mode the backup's listing saw of the folder at this relative path ("a/b/"),
// or nullptr when the listing met no such folder.
const FileInventory::FolderStat* ListedFolder(const FileInventory& list,
                                              std::string_view relativeFolder) {
  const std::optional<FileInventory::FolderId> folder = list.FindFolder(relativeFolder);
  return folder ? list.ListedStat(*folder) : nullptr;
}

// Folders of the backup that the run did not make get their source folder's owner (when
// root) and permission bits too, so an older backup is no wider than its source either. The
// working folder itself is left alone when it is the user's own target folder.
void MatchFolderModes(EngineContext& context, MirrorWriter& mirror, const FileInventory& sourceList,
                      const FileInventory& backup) {
  for (FileInventory::FolderId id = 0; id < sourceList.FolderCount(); ++id) {
    const FileInventory::FolderStat* folder = sourceList.ListedStat(id);
    if (!folder) continue;
    const std::string folderRelative = sourceList.FolderPath(id);
    if (folderRelative.empty() && context.settings.dontcreatedir) continue;
    const FileInventory::FolderStat* copy = ListedFolder(backup, folderRelative);
    if (!copy) continue;
    struct stat st {};
    st.st_mode = folder->mode;
    st.st_uid = folder->uid;
    st.st_gid = folder->gid;
    const bool ownerDiffers = copy->uid != folder->uid || copy->gid != folder->gid;
    const mode_t wanted = MirrorFolderMode(st, copy->uid, copy->gid);
    if ((geteuid() != 0 || !ownerDiffers) && wanted == (copy->mode & 07777)) continue;
    std::string_view relative = folderRelative;
    relative.remove_suffix(relative.empty() ? 0 : 1);
    const std::size_t slash = relative.rfind('/');
    const std::string_view parent =
        slash == std::string_view::npos ? std::string_view() : relative.substr(0, slash + 1);
    const std::string name(slash == std::string_view::npos ? relative : relative.substr(slash + 1));
    if (!mirror.MatchSource(parent, name, st, true))
      context.Log("..failed to set " + mirror.Path() + "/" + folderRelative + " attributes");
  }
}

}  // namespace

CopyCounts CopyNewAndChanged(EngineContext& context, const FileInventory& sourceList,
                             const FileInventory& targetList, const std::string& sourceRoot,
                             const std::string& targetRoot, const CopyIo* io) {
  const bool skip = context.settings.skipexceptions;
  const std::size_t n = sourceList.Count();
  CopyCounts counts{true, 0, static_cast<int>(n)};
  bool interrupted = false;  // a copy was stopped by the abort
  int started = 0;
  RootMapping mapping(sourceList, sourceRoot, targetList, targetRoot);
  MirrorWriter mirror(context, targetRoot, EffectivePrefix(sourceList, sourceRoot));
  CopyProgressHandler handler = [&context](const std::string& s, const std::string& t,
                                           std::int64_t total, std::int64_t done,
                                           const std::string& error, bool& stop) {
    CopyProgress(context, s, t, total, done, error, stop);
  };

  std::string scratch;
  for (std::size_t i = 0; i < n; ++i) {
    context.host.SetProgressCaption(
        ProgressBar::Overall,
        "checking for changed files (" + std::to_string(i) + "/" + std::to_string(n) + ")");
    context.host.SetProgressPosition(ProgressBar::Overall, static_cast<int>(40 + i * 55 / n));
    if (i > 0 && i % 50 == 0) context.host.ProcessMessages();
    if (sourceList.HasEmptyPath(i)) continue;
    if (context.state.abort) {
      context.Log("..copy interrupted by user.");
      return {false, counts.copied, counts.attempted};
    }
    const std::optional<std::size_t> t = mapping.FindMirror(i);
    const std::string_view relative = mapping.Relative(i, scratch);
    const std::size_t slash = relative.rfind('/');
    const std::string_view relativeFolder =
        slash == std::string_view::npos ? std::string_view() : relative.substr(0, slash + 1);
    const std::string leaf(slash == std::string_view::npos ? relative : relative.substr(slash + 1));
    // An unchanged file needs no look at the disk: the target listing found it where it
    // belongs (it never follows a link). Only a change of its permission bits is carried over.
    const FileFacts source = FactsOf(sourceList, i);
    const std::optional<FileFacts> copyFacts = FactsOf(targetList, t);
    const CopyDecision decision = DecideCopy(source, copyFacts);
    if (decision.verdict == CopyVerdict::Skip) {
      if (decision.carryModeBits)
        MatchSourceMode(context, mirror, sourceList.Path(i), relativeFolder, leaf,
                        LongPathName(mapping.MirrorPath(i)));
      continue;
    }
    const std::string dst = LongPathName(mapping.MirrorPath(i));
    const std::string dir = ExtractFilePath(dst);
    const std::string src = LongPathName(sourceList.Path(i));
    const std::int64_t sSize = sourceList.Size(i);
    if (!SourceStillThere(src)) continue;
    int folder = -1, folderError = 0;
    switch (mirror.Open(relativeFolder, folder, folderError)) {
      case MirrorWriter::Folder::Opened:
        break;
      case MirrorWriter::Folder::Created:
        context.LogAction("..directory " + dir + " created");
        break;
      case MirrorWriter::Folder::Failed:
        context.Log("..failed to create directory " + dir);
        folder = -1;
        counts.ok = false;
        break;
    }
    if (folder < 0 && !skip) break;

    for (const CopyNote note : decision.notes) {
      const std::string line = CopyNoteLine(note, source, *copyFacts, src, dst);
      if (IsActionNote(note)) {
        context.LogAction(line);
      } else {
        context.Log(line);
      }
    }
    if (decision.verdict == CopyVerdict::Fail) {
      counts.ok = false;
      if (!skip) break;
      continue;
    }

    ++started;
    context.LogAction("..copying " + src + " (" + FormatSize(sSize) + ")");
    if (folder < 0) {
      // With skip exceptions the copy is tried all the same, and fails on its own.
      context.Log("..failed to copy " + src + " (" + FormatSize(sSize) +
                  "): Exception: Cannot create file " + dst + ". " + std::strerror(folderError));
      continue;
    }
    // A listed target record is a file or a link, which the copy replaces; only a new name
    // may be taken by a folder, and the listing knows every folder of the backup.
    if (!t && ListedFolder(targetList, std::string(relative) + "/") &&
        !mirror.ClearForFile(folder, leaf, dst)) {
      counts.ok = false;
      if (!skip) break;
      continue;
    }
    context.state.stopCopy = false;
    context.state.SetLastCopyErrorMsg("");
    CopyReport report;
    if (FastCopyFileAt(src, folder, leaf, dst, handler, io, &report)) {
      if (!report.read) {
        context.Log("..failed to get " + src + " attributes");
      } else if (!report.set) {
        context.Log("..failed to set " + dst + " attributes");
      }
      ++counts.copied;
      continue;
    }
    if (report.sourceChanged) {
      context.Log("..file " + src + " changed while copying");
    } else {
      context.Log("..failed to copy " + src + " (" + FormatSize(sSize) +
                  "): " + context.state.LastCopyErrorMsg());
    }
    counts.ok = false;
    interrupted = context.state.abort;
    if (!skip) break;
  }
  // A stopped last file (or a stop that ended the pass) says so, as the next record would.
  if (interrupted) context.Log("..copy interrupted by user.");
  if (!context.state.abort) MatchFolderModes(context, mirror, sourceList, targetList);
  counts.attempted = started;
  context.host.SetProgressCaption(ProgressBar::File, "");
  return counts;
}

}  // namespace vw
