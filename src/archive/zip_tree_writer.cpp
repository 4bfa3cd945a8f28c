#include "archive/zip_tree_writer.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "archive/deflate_pipeline.h"
#include "archive/stored_suffixes.h"
#include "archive/tree_scan.h"
#include "archive/zip_entry_times.h"
#include "archive/zip_job_source.h"
#include "archive/zip_run.h"
#include "platform/file_system.h"
#include "util/unique_fd.h"

namespace vw {
namespace {

// How long the writer waits for a file being deflated before it reports progress again.
constexpr std::chrono::milliseconds kWaitStep{50};

struct ZipDiscarder {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipDiscarder>;

unsigned WorkerCount(unsigned wanted) {
  if (wanted > 0) return wanted;
  unsigned cores = std::thread::hardware_concurrency();
  return std::clamp(cores, 1u, 8u);
}

// The entries' names as stored, byte for byte. libzip's own lookup goes by names decoded
// to UTF-8, where a stored name that is no UTF-8 (read as code page 437) never meets the
// file name it came from.
std::unordered_map<std::string, zip_uint64_t> StoredNames(zip_t* archive) {
  std::unordered_map<std::string, zip_uint64_t> names;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    if (const char* name = zip_get_name(archive, index, ZIP_FL_ENC_RAW)) names.emplace(name, index);
  }
  return names;
}

// A file that goes into the archive: a new entry, or one that replaces its older entry.
struct FileToAdd {
  const TreeEntry* file;
  std::optional<zip_uint64_t> existing;
  zip_uint64_t index = 0;  // its entry once added
};

// One write of a folder tree into an archive, step by step. A step that fails records why
// and answers false; the write stops there.
class TreeArchiver {
 public:
  TreeArchiver(const std::string& archivePath, const ZipTreeOptions& options);

  void Write(const std::string& root);
  Status Outcome();

 private:
  bool Fail(std::string error) {
    outcome_ = Error(std::move(error));
    return false;
  }
  bool OpenArchive();
  bool AddMissingFolders();
  void ChooseFiles();
  void StartDeflating();
  bool AddFileEntries();
  bool AddFileEntry(std::size_t job);
  bool AwaitCompression(std::size_t job);
  bool CloseArchive();

  const std::string& archivePath_;
  const ZipTreeOptions& options_;
  bool existedBefore_ = false;
  FileIdentity self_;  // the archive, should it lie inside the tree
  std::vector<TreeEntry> tree_;
  // Declared before the archive handle: the handle's sources read from it until discarded.
  ZipRun run_;
  ZipHandle archive_;
  std::unordered_map<std::string, zip_uint64_t> stored_;  // the entries it had when opened
  std::vector<FileToAdd> files_;
  Status outcome_;
};

TreeArchiver::TreeArchiver(const std::string& archivePath, const ZipTreeOptions& options)
    : archivePath_(archivePath), options_(options), run_(options) {
  fs::FileStat archiveStat{};
  if (fs::StatPath(archivePath, &archiveStat) == 0) {
    existedBefore_ = true;
    self_ = {true, archiveStat.st_dev, archiveStat.st_ino};
  }
}

void TreeArchiver::Write(const std::string& root) {
  Result<std::vector<TreeEntry>> scanned = ScanTree(root, self_);
  if (!scanned.ok()) {
    Fail(scanned.error());
    return;
  }
  tree_ = std::move(scanned).value();
  if (!OpenArchive() || !AddMissingFolders()) return;
  ChooseFiles();
  if (files_.empty() && zip_get_num_entries(archive_.get(), 0) == 0) {
    Fail("Nothing to add");
    return;
  }
  StartDeflating();
  if (!AddFileEntries()) return;
  // Each file's method is known once it is deflated; libzip needs it before writing.
  run_.pipeline->Start();
  for (std::size_t job = 0; job < files_.size(); ++job)
    if (!AwaitCompression(job)) return;
  CloseArchive();
}

Status TreeArchiver::Outcome() {
  // Only what this run wrote may go: an archive that was there before stays.
  if (!outcome_.ok() && !existedBefore_) fs::RemoveFile(archivePath_);
  return outcome_;
}

bool TreeArchiver::OpenArchive() {
  int openError = 0;
  archive_.reset(zip_open(archivePath_.c_str(), ZIP_CREATE, &openError));
  if (archive_) {
    stored_ = StoredNames(archive_.get());
    return true;
  }
  int systemError = 0;
  if (openError == ZIP_ER_OPEN || openError == ZIP_ER_READ) {
    // libzip keeps only its own code here; ask the system why the file cannot be read.
    UniqueFd probe(fs::OpenPathForReading(archivePath_));
    systemError = probe ? 0 : errno;
  }
  return Fail(ZipErrorText(openError, systemError));
}

// Every folder gets an entry of its own, empty ones too; one already there stays.
bool TreeArchiver::AddMissingFolders() {
  zip_t* archive = archive_.get();
  for (const TreeEntry& entry : tree_) {
    if (!entry.isFolder || stored_.count(entry.name) != 0) continue;
    std::string name = entry.name.substr(0, entry.name.size() - 1);
    zip_int64_t added = zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_GUESS);
    if (added < 0 || !DescribeEntry(archive, static_cast<zip_uint64_t>(added), entry))
      return Fail(NamingItem(ArchiverErrorText(archive), entry.name));
  }
  return true;
}

// Every file missing from the archive or newer than its entry.
void TreeArchiver::ChooseFiles() {
  zip_t* archive = archive_.get();
  for (const TreeEntry& entry : tree_) {
    if (entry.isFolder) continue;
    const auto found = stored_.find(entry.name);
    if (found == stored_.end()) {
      files_.push_back({&entry, std::nullopt});
    } else if (NewerThanEntry(archive, found->second, entry)) {
      files_.push_back({&entry, found->second});
    }
  }
}

void TreeArchiver::StartDeflating() {
  std::int64_t totalBytes = 0;
  for (const FileToAdd& add : files_) {
    DeflateJob job;
    job.path = add.file->fullPath;
    job.plannedSize = add.file->size;
    job.storeAsIs = IsStoredSuffix(add.file->name);
    run_.jobs.push_back(std::move(job));
    run_.names.push_back(add.file->name);
    totalBytes += add.file->size;
  }
  run_.decided.assign(files_.size(), 0);
  // Deflating and writing each count once.
  run_.SetTotal(2 * totalBytes);
  run_.pipeline =
      std::make_unique<DeflatePipeline>(run_.jobs, options_.level, WorkerCount(options_.threads));
}

bool TreeArchiver::AddFileEntries() {
  for (std::size_t job = 0; job < files_.size(); ++job) {
    if (!AddFileEntry(job))
      return Fail(NamingItem(ArchiverErrorText(archive_.get()), files_[job].file->name));
  }
  return true;
}

// Adds or replaces the entry of one file with a source that reads job `job`.
bool TreeArchiver::AddFileEntry(std::size_t job) {
  zip_t* archive = archive_.get();
  FileToAdd& add = files_[job];
  zip_source_t* source = MakeJobSource(archive, run_, job);
  if (!source) return false;
  if (add.existing) {
    add.index = *add.existing;
    if (zip_file_replace(archive, add.index, source, 0) != 0) {
      zip_source_free(source);
      return false;
    }
  } else {
    zip_int64_t added = zip_file_add(archive, add.file->name.c_str(), source, ZIP_FL_ENC_GUESS);
    if (added < 0) {
      zip_source_free(source);
      return false;
    }
    add.index = static_cast<zip_uint64_t>(added);
  }
  return DescribeEntry(archive, add.index, *add.file);
}

// Waits for the file's deflating and tells libzip how the file goes in: stored or deflated.
bool TreeArchiver::AwaitCompression(std::size_t job) {
  const std::string& name = run_.names[job];
  while (!run_.pipeline->WaitFor(job, kWaitStep)) {
    if (run_.Cancelled()) return Fail(ZipErrorText(ZIP_ER_CANCELLED, 0));
    run_.Progress(0, name);  // a long file still counts as progress
  }
  if (run_.Cancelled()) return Fail(ZipErrorText(ZIP_ER_CANCELLED, 0));
  const DeflateJob& deflated = run_.jobs[job];
  if (deflated.failure != DeflateJob::Failure::None) {
    int code = deflated.failure == DeflateJob::Failure::Open   ? ZIP_ER_OPEN
               : deflated.failure == DeflateJob::Failure::Read ? ZIP_ER_READ
                                                               : ZIP_ER_WRITE;
    return Fail(NamingItem(ZipErrorText(code, deflated.errorNumber), name));
  }
  run_.decided[job] = 1;
  std::int32_t method = deflated.stored ? ZIP_CM_STORE : ZIP_CM_DEFAULT;
  int level = deflated.stored ? 0 : options_.level;
  if (zip_set_file_compression(archive_.get(), files_[job].index, method,
                               static_cast<zip_uint32_t>(level)) != 0)
    return Fail(NamingItem(ArchiverErrorText(archive_.get()), name));
  run_.Progress(deflated.plannedSize, name);
  return true;
}

// libzip writes the archive to a temporary file and renames it over the archive.
bool TreeArchiver::CloseArchive() {
  zip_register_cancel_callback_with_state(archive_.get(), CancelCallback, nullptr, &run_);
  if (zip_close(archive_.get()) != 0) {
    if (run_.escaped) std::rethrow_exception(run_.escaped);
    if (run_.WasCancelled()) return Fail(ZipErrorText(ZIP_ER_CANCELLED, 0));
    // A callback's own failure names the file; libzip's text of it would not.
    const Status& met = run_.FirstFailure();
    return Fail(met.ok() ? ArchiverErrorText(archive_.get()) : met.error());
  }
  static_cast<void>(archive_.release());  // closed: nothing left to discard
  return true;
}

}  // namespace

Status ZipFolderTree(const std::string& archivePath, const std::string& root,
                     const ZipTreeOptions& options) {
  TreeArchiver archiver(archivePath, options);
  archiver.Write(root);
  return archiver.Outcome();
}

}  // namespace vw
