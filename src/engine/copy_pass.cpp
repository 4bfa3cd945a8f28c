#include "engine/copy_pass.h"

#include <cmath>
#include <optional>

#include "engine/case_twins.h"
#include "engine/copy_decision.h"
#include "engine/long_path.h"
#include "engine/mirror_modes.h"
#include "engine/mirror_writer.h"
#include "engine/root_mapping.h"
#include "engine/versions/keep_in_pass.h"
#include "platform/file_system.h"
#include "settings/item_folders.h"
#include "util/paths.h"
#include "util/progress_throttle.h"
#include "util/text.h"

namespace vw {

void NoteVeryLongMirrorName(EngineContext& context, const std::string& source) {
  const std::string name = MirrorFolderName(source, context.settings.dontCreateDir);
  if (name.size() > 260)
    context.LogAction("Note: Very long name " + name + " (" + std::to_string(name.size()) + "/" +
                      std::to_string(260) + ")");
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

// Where a record goes below the working folder.
struct Place {
  std::string_view relative;  // below both roots
  std::string_view folder;    // its folder: "" or "a/b/"
  std::string leaf;
};

Place PlaceOf(std::string_view relative) {
  const std::size_t slash = relative.rfind('/');
  if (slash == std::string_view::npos) return {relative, {}, std::string(relative)};
  return {relative, relative.substr(0, slash + 1), std::string(relative.substr(slash + 1))};
}

bool SourceStillThere(const std::string& path) {
  fs::FileStat st;
  return StatLong(path, st, false) && !S_ISDIR(st.st_mode);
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
    if (folderRelative.empty() && context.settings.dontCreateDir) continue;
    const FileInventory::FolderStat* copy = ListedFolder(backup, folderRelative);
    if (!copy) continue;
    fs::FileStat st{};
    st.st_mode = folder->mode;
    st.st_uid = folder->uid;
    st.st_gid = folder->gid;
    const bool ownerDiffers = copy->uid != folder->uid || copy->gid != folder->gid;
    const fs::FileMode wanted = MirrorFolderMode(st, copy->uid, copy->gid);
    if ((fs::EffectiveUser() != 0 || !ownerDiffers) && wanted == (copy->mode & 07777)) continue;
    std::string_view relative = folderRelative;
    relative.remove_suffix(relative.empty() ? 0 : 1);
    const Place place = PlaceOf(relative);
    if (!mirror.MatchSource(place.folder, place.leaf, st, true))
      context.Log("..failed to set " + LongPathName(mirror.Path() + "/" + folderRelative) +
                  " attributes");
  }
}

// What the pass does after a step.
enum class Then { NextFile, EndPass };

// The pass over the source records, one file at a time: find its backup record, decide,
// open (or make) its folder in the backup, say why, copy, report.
class CopyPass {
 public:
  CopyPass(EngineContext& context, const FileInventory& sourceList, const FileInventory& targetList,
           const std::string& sourceRoot, const std::string& targetRoot, const CopyIo* io)
      : context_(context),
        sourceList_(sourceList),
        targetList_(targetList),
        skip_(context.settings.skipExceptions),
        mapping_(sourceList, sourceRoot, targetList, targetRoot),
        folders_(RunOrOwnFolders(context, targetRoot, own_)),
        mirror_(context, folders_, EffectivePrefix(sourceList, sourceRoot)),
        sourceTwins_(sourceList),
        targetTwins_(targetList),
        io_(io) {
    handler_ = [&context](const std::string& s, const std::string& t, std::int64_t total,
                          std::int64_t done, const std::string& error,
                          bool& stop) { CopyProgress(context, s, t, total, done, error, stop); };
  }

  CopyCounts Run() {
    const std::size_t n = sourceList_.Count();
    for (std::size_t i = 0; i < n; ++i) {
      ShowProgress(i, n);
      if (sourceList_.HasEmptyPath(i)) continue;
      if (context_.state.abort) {
        context_.Log("..copy interrupted by user.");
        // An abort between two files reports every source record as attempted.
        return {false, counts_.copied, static_cast<int>(n)};
      }
      if (CopyIfChanged(i) == Then::EndPass) break;
    }
    // A stopped last file (or a stop that ended the pass) says so, as the next record would.
    if (interrupted_) context_.Log("..copy interrupted by user.");
    if (!context_.state.abort && !context_.backupLost)
      MatchFolderModes(context_, mirror_, sourceList_, targetList_);
    context_.host.SetProgressCaption(ProgressBar::File, "");
    return counts_;
  }

 private:
  void ShowProgress(std::size_t i, std::size_t n) {
    context_.host.SetProgressCaption(
        ProgressBar::Overall,
        "checking for changed files (" + std::to_string(i) + "/" + std::to_string(n) + ")");
    context_.host.SetProgressPosition(ProgressBar::Overall, static_cast<int>(40 + i * 55 / n));
    // The count starts after the first record: events run before records 50, 100, ...
    if (i > 0 && pump_.Due()) context_.host.ProcessMessages();
  }

  // The steps for one source record.
  Then CopyIfChanged(std::size_t i) {
    const Place place = PlaceOf(mapping_.Relative(i, scratch_));
    // The backup's listing could not read that folder: a copy there, unseen, would be
    // replaced as if new, without being kept. The run reports the folder.
    if (targetList_.BelowFailedFolder(place.relative)) return Then::NextFile;
    std::optional<std::size_t> t = mapping_.FindMirror(i);
    const FileFacts source = FactsOf(sourceList_, i);
    std::optional<FileFacts> copy = FactsOf(targetList_, t);
    CopyDecision decision = DecideCopy(source, copy, context_.HourShift());
    if (decision.verdict == CopyVerdict::Skip) {
      if (!decision.notes.empty())
        LogDecision(decision, source, copy, LongPathName(sourceList_.Path(i)),
                    LongPathName(mapping_.MirrorPath(i)));
      // An unchanged file needs no look at the disk: the target listing found it where it
      // belongs (it never follows a link). Only a change of its permission bits is carried
      // over.
      if (decision.carryModeBits) CarryModeBits(i, place);
      return Then::NextFile;
    }
    const std::string src = LongPathName(sourceList_.Path(i));
    const std::string dst = LongPathName(mapping_.MirrorPath(i));
    if (!SourceStillThere(src)) return Then::NextFile;  // gone since the listing: no line
    const Result<int> folder = OpenMirrorFolder(place, ExtractFilePath(dst));
    if (!folder.ok() && Failed() == Then::EndPass) return Then::EndPass;
    CaseTwin twin;
    if (!t && folder.ok()) twin = FindCaseTwin(i, place, folder.value());
    if (twin.kind == CaseTwin::Kind::OldCase) {
      // The source's name changed only in case: the backup's copy under the old case is its
      // copy, replaced only when the file changed.
      t = twin.record;
      copy = FactsOf(targetList_, t);
      decision = DecideCopy(source, copy, context_.HourShift());
      if (decision.verdict == CopyVerdict::Skip) {
        if (!decision.notes.empty()) LogDecision(decision, source, copy, src, dst);
        if (decision.carryModeBits) CarryModeBits(i, place);
        return Then::NextFile;
      }
    }
    LogDecision(decision, source, copy, src, dst);
    if (decision.verdict == CopyVerdict::Fail) return Failed();
    ++counts_.attempted;
    context_.LogAction("..copying " + src + " (" + FormatSize(source.size) + ")");
    if (!folder.ok()) {
      // With skip exceptions the copy is tried all the same, and fails on its own.
      context_.Log("..failed to copy " + src + " (" + FormatSize(source.size) +
                   "): Exception: Cannot create file " + dst + ". " + folder.error());
      return Then::NextFile;
    }
    if (twin.kind == CaseTwin::Kind::OtherSource) {
      // Written, this copy would replace the backup of the other name.
      context_.Log("..failed to copy " + src + " (" + FormatSize(source.size) + "): " + dst +
                   " is the backup of " + LongPathName(sourceList_.Path(twin.record)) +
                   ", whose name differs only in case");
      return Failed();
    }
    if (!t && !MakeWayForNewFile(folder.value(), place, dst)) return Failed();
    return CopyFile(folder.value(), place, src, dst, source.size, t.has_value());
  }

  // A new name that the target resolves to an entry that is there already: on a target that
  // ignores case, the backup of a source name that differs only in case (another source
  // file), or the backup's copy under the name's old case.
  struct CaseTwin {
    enum class Kind { None, OtherSource, OldCase } kind = Kind::None;
    std::size_t record = 0;  // in the source list (OtherSource) or the backup's (OldCase)
  };
  CaseTwin FindCaseTwin(std::size_t i, const Place& place, int folder) {
    const std::optional<EntryIdentity> here = IdentityAt(folder, place.leaf);
    if (!here || !folders_) return {};
    const int root = folders_->Mirror();
    for (const std::size_t s : sourceTwins_.Twins(sourceList_.RelativePath(i)))
      if (IdentityBelow(root, sourceList_.RelativePath(s)) == here)
        return {CaseTwin::Kind::OtherSource, s};
    for (const std::size_t z : targetTwins_.Twins(place.relative))
      if (IdentityBelow(root, targetList_.RelativePath(z)) == here)
        return {CaseTwin::Kind::OldCase, z};
    return {};
  }

  void CarryModeBits(std::size_t i, const Place& place) {
    fs::FileStat st;
    if (StatLong(sourceList_.Path(i), st, false) &&
        !mirror_.MatchSource(place.folder, place.leaf, st, false))
      context_.Log("..failed to set " + LongPathName(mapping_.MirrorPath(i)) + " attributes");
  }

  // The file's folder in the backup (its descriptor), made when missing.
  Result<int> OpenMirrorFolder(const Place& place, const std::string& dir) {
    const Result<MirrorWriter::OpenedFolder> opened = mirror_.Open(place.folder);
    if (!opened.ok()) {
      context_.Log("..failed to create directory " + dir);
      return Error(opened.error());
    }
    if (opened.value().created) context_.LogAction("..directory " + dir + " created");
    return opened.value().fd;
  }

  void LogDecision(const CopyDecision& decision, const FileFacts& source,
                   const std::optional<FileFacts>& copy, const std::string& src,
                   const std::string& dst) {
    for (const CopyNote note : decision.notes) {
      // Only a file with a backup record has notes.
      const std::string line = CopyNoteLine(note, source, *copy, src, dst);
      if (IsActionNote(note)) {
        context_.LogAction(line);
      } else {
        context_.Log(line);
      }
    }
  }

  // A listed backup record is a file or a link, which the copy replaces; only a new name may
  // be taken by a folder, and the listing knows every folder of the backup.
  bool MakeWayForNewFile(int folder, const Place& place, const std::string& dst) {
    return !ListedFolder(targetList_, std::string(place.relative) + "/") ||
           mirror_.ClearForFile(folder, place.leaf, place.relative, dst);
  }

  // `replacing`: the backup has a copy under this name, which a run that keeps versions
  // moves there once the new copy is complete, so a copy that fails leaves it in place.
  Then CopyFile(int folder, const Place& place, const std::string& src, const std::string& dst,
                std::int64_t size, bool replacing) {
    // Written into a folder that is no longer the backup, the copy would count for nothing.
    if (!BackupStillInPlace(context_)) return Failed();
    context_.state.stopCopy = false;
    context_.state.SetLastCopyErrorMsg("");
    bool keepFailed = false;  // its line is logged already
    BeforeReplace keepOldCopy;
    if (replacing && context_.versions) {
      keepOldCopy = [this, &place, &keepFailed] {
        keepFailed =
            KeepBeforeRemoval(context_, std::string(place.relative)) == KeptAsVersion::Failed;
        return !keepFailed;
      };
    }
    const CopyOutcome copied =
        FastCopyFileAt(src, folder, place.leaf, dst, handler_, io_, keepOldCopy);
    const CopyReport& report = copied.report;
    if (copied.copied) {
      if (!report.read) {
        context_.Log("..failed to get " + src + " attributes");
      } else if (!report.set) {
        context_.Log("..failed to set " + dst + " attributes");
      }
      ++counts_.copied;
      return Then::NextFile;
    }
    if (keepFailed) return Failed();
    if (report.sourceChanged) {
      context_.Log("..file " + src + " changed while copying");
    } else {
      context_.Log("..failed to copy " + src + " (" + FormatSize(size) +
                   "): " + context_.state.LastCopyErrorMsg());
    }
    interrupted_ = context_.state.abort;
    return Failed();
  }

  // Every failure makes the pass's result false; without skip exceptions it ends the pass.
  Then Failed() {
    counts_.ok = false;
    return skip_ && !context_.backupLost ? Then::NextFile : Then::EndPass;
  }

  EngineContext& context_;
  const FileInventory& sourceList_;
  const FileInventory& targetList_;
  const bool skip_;
  RootMapping mapping_;
  BackupFoldersOpening own_;  // the working folder, when the pass is called outside a run
  BackupFolders* folders_;
  MirrorWriter mirror_;
  CaseFoldedPaths sourceTwins_;
  CaseFoldedPaths targetTwins_;
  CopyProgressHandler handler_;
  const CopyIo* io_;
  ProgressThrottle pump_{50};
  CopyCounts counts_;         // attempted: the copies started
  bool interrupted_ = false;  // the last failed copy was stopped by the abort
  std::string scratch_;       // holds the relative path of the record at hand
};

}  // namespace

CopyCounts CopyNewAndChanged(EngineContext& context, const FileInventory& sourceList,
                             const FileInventory& targetList, const std::string& sourceRoot,
                             const std::string& targetRoot, const CopyIo* io) {
  return CopyPass(context, sourceList, targetList, sourceRoot, targetRoot, io).Run();
}

}  // namespace vw
