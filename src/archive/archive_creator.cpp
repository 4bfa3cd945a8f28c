#include "archive/archive_creator.h"

#include <exception>

#include "archive/archive_name.h"
#include "archive/zip_tree_writer.h"
#include "platform/file_system.h"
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
    if (folder.empty()) continue;
    if (!ArchiveFolder(folder)) allMade = false;
  }
  return allMade;
}

bool ArchiveCreator::ArchiveHeldFolder(const std::string& folder, int heldFolder) {
  return ArchiveFolder(folder, heldFolder);
}

bool ArchiveCreator::ArchiveFolder(const std::string& folder, int heldFolder) {
  std::string archive;
  bool existedBefore = false;
  try {
    archive = ArchiveFileName(settings_, folder, clock_());
    existedBefore = FileExists(archive);
    const std::string root = AddBackslash(LongPathName(folder));
    log_.Add("Creating archive " + archive + "..");
    if (settings_.showActions) {
      log_.Add("..root: " + root);
      log_.Add("..spec: " + TrimSpacesAndControls(kAddFilePattern));
    }

    ZipTreeOptions options;
    options.level = kDeflateLevel;
    options.threads = threads_;
    options.cancelled = [this] { return state_.abort.load(); };
    options.progress = [this](int percent, const std::string& item) {
      ProgressEvent(percent, item);
    };
    // The held folder is read by a path that leads to it itself, wherever its own path leads
    // now (a descriptor's name on Linux; on Windows /proc names some folder of wine's, or none).
    std::string readFrom = root;
    if (heldFolder >= 0) {
      const std::string held = fs::PathOfOpenFolder(heldFolder);
      if (held.empty()) {
        log_.Add("..error: Can't read folder (" + folder + ")");
        return false;
      }
      readFrom = AddBackslash(held);
    }
    const Status written = ZipFolderTree(archive, readFrom, options);
    if (!written.ok()) {
      // The writer has already removed a new archive it could not finish; one that was there
      // before this run stays, as it was. Files are named by the folder's path.
      std::string error = written.error();
      const std::string held = readFrom.substr(0, readFrom.size() - 1);
      for (std::size_t at = error.find(held); heldFolder >= 0 && at != std::string::npos;
           at = error.find(held, at + root.size() - 1))
        error.replace(at, held.size(), root.substr(0, root.size() - 1));
      log_.Add("..error: " + error);
      return false;
    }
    log_.Add("..ready  (" + FormatSize(FileSizeOf(archive)) + ").");
    return true;
  } catch (const std::exception&) {
    log_.Add("..error on creating archive file");
    if (!archive.empty() && !existedBefore) fs::RemoveFile(archive);
    return false;
  }
}

void ArchiveCreator::ProgressEvent(int percent, const std::string& item) {
  if (!refresh_.Due()) return;
  host_.SetProgressPosition(ProgressBar::File, percent);
  host_.SetProgressCaption(ProgressBar::File, item);
  host_.ProcessMessages();
}

}  // namespace vw
