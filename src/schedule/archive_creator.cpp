/*
 * Writes one zip archive for each folder it is given after a backup, logging each step and showing
 * progress on the host. CreateArchive walks the folder list and calls ArchiveFolder for each
 * entry. ArchiveFolder names the archive from the settings and the clock, and zips the folder tree
 * with a fixed deflate level and the run's abort flag as its cancel check. It then logs the
 * archive's size. On an exception, the log gets an error and an archive that did not exist before
 * the attempt is removed.
 */
#include "schedule/archive_creator.h"

#include <unistd.h>

#include <exception>

#include "schedule/archive_name.h"
#include "schedule/zip_tree_writer.h"
#include "util/paths.h"
#include "util/text.h"

namespace vw {
namespace {

constexpr const char* kAddFilePattern = "*.*";
constexpr int kDeflateLevel = 6;

}  // namespace

ArchiveCreator::ArchiveCreator(const Settings& settings, LogBook& log, Host& host, RunState& state)
    : settings_(settings), log_(log), host_(host), state_(state), clock_(Now) {}

bool ArchiveCreator::CreateArchive(const std::vector<std::string>& folders) {
  bool allMade = true;
  for (const std::string& folder : folders) {
    // Empty entries are skipped. One failed folder does not stop the rest, and an empty list
    // returns true.
    if (folder.empty()) continue;
    if (!ArchiveFolder(folder)) allMade = false;
  }
  return allMade;
}

bool ArchiveCreator::ArchiveFolder(const std::string& folder) {
  std::string archive;
  bool existedBefore = false;
  try {
    archive = ArchiveFileName(settings_, folder, clock_());
    existedBefore = FileExists(archive);
    const std::string root = AddBackslash(LongPathName(folder));
    log_.Add("Creating archive " + archive + "..");
    if (settings_.showactions) {
      log_.Add("..root: " + root);
      log_.Add("..spec: " + Trim(kAddFilePattern));
    }

    ZipTreeOptions options;
    options.level = kDeflateLevel;
    options.threads = threads_;
    options.cancelled = [this] { return state_.abort.load(); };
    options.progress = [this](int percent, const std::string& item) {
      ProgressEvent(percent, item);
    };
    const Status written = ZipFolderTree(archive, root, options);
    if (!written.ok()) {
      // The writer has already removed a new archive it could not finish; one that was there
      // before this run stays, as it was.
      log_.Add("..error: " + written.error());
      return false;
    }
    log_.Add("..ready  (" + FormatSize(FileSizeOf(archive)) + ").");
    return true;
  } catch (const std::exception&) {
    log_.Add("..error on creating archive file");
    if (!archive.empty() && !existedBefore) ::unlink(archive.c_str());
    return false;
  }
}

void ArchiveCreator::ProgressEvent(int percent, const std::string& item) {
  // Calls that come before refresh_ is due return without touching the host's progress bar or
  // message loop.
  if (!refresh_.Due()) return;
  host_.SetProgressPosition(ProgressBar::File, percent);
  host_.SetProgressCaption(ProgressBar::File, item);
  host_.ProcessMessages();
}

}  // namespace vw
