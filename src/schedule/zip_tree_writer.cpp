/*
 * Brings a ZIP archive up to date with a folder tree. It scans the tree, opens or creates the
 * archive, adds each missing folder entry and queues each file that is missing or newer than its
 * entry. Queued files are deflated by a DeflatePipeline using worker threads. The calling thread
 * waits for each file in list order and sets the compression method libzip needs, then zip_close
 * pulls the bytes through the JobSource callbacks. ZipRun is the state those callbacks share:
 * jobs, names, progress, cancellation, the first failure and any escaped exception. On failure an
 * archive this run created is removed.
 */
#include "schedule/zip_tree_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <memory>
#include <thread>
#include <unordered_map>
#include <vector>

#include "schedule/deflate_pipeline.h"
#include "schedule/stored_suffixes.h"
#include "schedule/tree_scan.h"
#include "util/unique_fd.h"

namespace vw {
namespace {

constexpr zip_uint16_t kExtendedTimestampId = 0x5455;
constexpr zip_uint32_t kDosFolderAttribute = 0x10;
// How long the writer waits for a file being deflated before it reports progress again.
constexpr std::chrono::milliseconds kWaitStep{50};
// Bytes handed to the archive between two progress events.
constexpr std::int64_t kProgressStep = 256 << 10;

// Discards instead of closing, so a handle dropped on an error path writes none of this run's
// changes.
struct ZipDiscarder {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipDiscarder>;

// Builds libzip's message for a libzip code plus an optional errno, using a temporary zip_error_t
// that is freed before returning.
std::string ErrorText(int zipError, int systemError) {
  zip_error_t error;
  zip_error_init(&error);
  zip_error_set(&error, zipError, systemError);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

// An empty item name leaves the text as it is.
std::string WithItem(std::string text, const std::string& item) {
  return item.empty() ? text : text + " (" + item + ")";
}

// The time of an entry as the archive holds it, in seconds: the extended timestamp when there
// is one, else the DOS time (even seconds only).
bool EntryTime(zip_t* archive, zip_uint64_t index, std::int64_t& seconds, bool& dosOnly) {
  // Looks in the central directory first, then the local header. The field counts only when bit 0
  // of its flags byte is set and the four time bytes follow it.
  for (zip_flags_t where : {ZIP_FL_CENTRAL, ZIP_FL_LOCAL}) {
    zip_uint16_t length = 0;
    const zip_uint8_t* field =
        zip_file_extra_field_get_by_id(archive, index, kExtendedTimestampId, 0, &length, where);
    if (field && length >= 5 && (field[0] & 1)) {
      // Little-endian, then read as a signed 32-bit number, so times before 1970 come back
      // negative.
      std::uint32_t raw = field[1] | (field[2] << 8) | (field[3] << 16) |
                          (static_cast<std::uint32_t>(field[4]) << 24);
      seconds = static_cast<std::int32_t>(raw);
      dosOnly = false;
      return true;
    }
  }
  zip_stat_t st;
  zip_stat_init(&st);
  // With no readable time at all, the caller treats the entry as outdated.
  if (zip_stat_index(archive, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_MTIME)) return false;
  seconds = st.mtime;
  dosOnly = true;
  return true;
}

bool NewerThanEntry(zip_t* archive, zip_uint64_t index, const TreeEntry& file) {
  std::int64_t seconds = 0;
  bool dosOnly = false;
  if (!EntryTime(archive, index, seconds, dosOnly)) return true;
  std::int64_t fileSeconds = file.mtime.tv_sec;
  // DOS time has two-second steps, so the file must be at least 2 seconds ahead. For example, a
  // file at 101 against an entry at 100 is not newer under DOS time but is newer under an extended
  // timestamp.
  return dosOnly ? fileSeconds - seconds >= 2 : fileSeconds > seconds;
}

// Sets the times and attributes every entry of ours carries.
bool DescribeEntry(zip_t* archive, zip_uint64_t index, const TreeEntry& entry) {
  // Sets the DOS time first. Any old extended timestamp is then deleted, so a replaced entry does
  // not keep a stale one.
  if (zip_file_set_mtime(archive, index, entry.mtime.tv_sec, 0) != 0) return false;
  zip_file_extra_field_delete_by_id(archive, index, kExtendedTimestampId, ZIP_EXTRA_FIELD_ALL,
                                    ZIP_FL_CENTRAL | ZIP_FL_LOCAL);
  std::int64_t seconds = entry.mtime.tv_sec;
  // A time outside the signed 32-bit range gets only the DOS time.
  if (seconds >= INT32_MIN && seconds <= INT32_MAX) {
    auto raw = static_cast<std::uint32_t>(static_cast<std::int32_t>(seconds));
    const zip_uint8_t field[5] = {
        1, static_cast<zip_uint8_t>(raw), static_cast<zip_uint8_t>(raw >> 8),
        static_cast<zip_uint8_t>(raw >> 16), static_cast<zip_uint8_t>(raw >> 24)};
    if (zip_file_extra_field_set(archive, index, kExtendedTimestampId, ZIP_EXTRA_FIELD_NEW, field,
                                 sizeof field, ZIP_FL_CENTRAL | ZIP_FL_LOCAL) != 0)
      return false;
  }
  // The Unix mode goes in the high 16 bits of the external attributes; the DOS folder bit goes in
  // the low bits.
  zip_uint32_t attributes = (static_cast<zip_uint32_t>(entry.mode) & 0xFFFFu) << 16;
  if (entry.isFolder) attributes |= kDosFolderAttribute;
  return zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_UNIX, attributes) == 0;
}

class ZipRun;

// The data of one added file, as libzip reads it while writing the archive: the deflated
// bytes from the pipeline, or the file itself when it is stored.
struct JobSource {
  ZipRun* run;
  // Index into the run's jobs, names and decided, which all share one order.
  std::size_t job;
  zip_error_t error;
  // Open only for a stored job, from ZIP_SOURCE_OPEN until ZIP_SOURCE_CLOSE.
  UniqueFd file;
  // The read positions are reset on every open, so libzip can read an entry again from the start.
  std::size_t offset = 0;   // in memory
  std::size_t segment = 0;  // in the spill file
  std::int64_t segmentOffset = 0;
  // Bytes handed over since the last progress event; opening the source again does not reset this.
  std::int64_t sinceEvent = 0;
};

class ZipRun {
 public:
  explicit ZipRun(const ZipTreeOptions& options) : options_(options) {}

  // The cancel option is asked only until it first answers yes. After that the answer sticks, so a
  // later check cannot undo a cancel.
  bool Cancelled() {
    if (!cancelled_ && options_.cancelled && options_.cancelled()) cancelled_ = true;
    return cancelled_;
  }
  bool WasCancelled() const { return cancelled_; }
  void Progress(std::int64_t units, const std::string& item) {
    done_ += units;
    // Percent of done over total, capped at 100. For example, total 2000 and done 1500 give 75; a
    // total of 0 gives 0.
    int percent =
        total_ > 0 ? static_cast<int>(std::min<std::int64_t>(100, done_ * 100 / total_)) : 0;
    if (options_.progress) options_.progress(percent, item);
  }
  void SetTotal(std::int64_t total) { total_ = total; }
  // Keeps only the first failure, which is reported in preference to libzip's own message once
  // zip_close fails.
  void Fail(std::string text) {
    if (failure_.empty()) failure_ = std::move(text);
  }
  const std::string& Failure() const { return failure_; }

  // An exception may not unwind through libzip: a callback keeps it here, fails, and the
  // writer raises it again once libzip has returned.
  std::exception_ptr escaped;
  std::vector<DeflateJob> jobs;
  std::vector<std::string> names;  // entry name of each job
  std::vector<char> decided;       // the job's result has been taken over by this thread
  std::unique_ptr<DeflatePipeline> pipeline;

 private:
  const ZipTreeOptions& options_;
  std::int64_t total_ = 0;
  std::int64_t done_ = 0;
  bool cancelled_ = false;
  std::string failure_;
};

zip_int64_t SourceStat(JobSource& source, void* data, zip_uint64_t length) {
  auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &source.error);
  if (!st) return -1;
  zip_stat_init(st);
  ZipRun& run = *source.run;
  // Until the job is decided, the stat marks nothing valid, so libzip learns no size or method
  // from it.
  if (!run.decided[source.job]) return sizeof(zip_stat_t);
  const DeflateJob& job = run.jobs[source.job];
  // For a deflated job the stat says the bytes are already deflated and gives their CRC and both
  // sizes. A stored job gives only its plain size.
  st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
  st->size = static_cast<zip_uint64_t>(job.size);
  st->encryption_method = ZIP_EM_NONE;
  st->comp_method = job.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
  if (!job.stored) {
    st->valid |= ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC;
    st->comp_size = static_cast<zip_uint64_t>(job.compressedSize);
    st->crc = job.crc;
  }
  return sizeof(zip_stat_t);
}

zip_int64_t SourceOpen(JobSource& source) {
  ZipRun& run = *source.run;
  const DeflateJob& job = run.jobs[source.job];
  // A cancel seen here fails the open with ZIP_ER_CANCELLED, which stops zip_close.
  if (run.Cancelled()) {
    zip_error_set(&source.error, ZIP_ER_CANCELLED, 0);
    return -1;
  }
  source.offset = 0;
  source.segment = 0;
  source.segmentOffset = 0;
  // Only a stored job reads its own file. A deflated job is served from the pipeline's memory or
  // its spill file.
  if (job.stored) {
    source.file.reset(::open(job.path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!source.file) {
      int err = errno;
      zip_error_set(&source.error, ZIP_ER_OPEN, err);
      run.Fail(WithItem(ErrorText(ZIP_ER_OPEN, err), run.names[source.job]));
      return -1;
    }
  }
  // A zero-unit event names the file being written without moving the percent.
  run.Progress(0, run.names[source.job]);
  return 0;
}

zip_int64_t SourceRead(JobSource& source, void* data, zip_uint64_t length) {
  ZipRun& run = *source.run;
  const DeflateJob& job = run.jobs[source.job];
  if (run.Cancelled()) {
    zip_error_set(&source.error, ZIP_ER_CANCELLED, 0);
    return -1;
  }
  auto* out = static_cast<unsigned char*>(data);
  std::size_t count = 0;
  if (job.stored) {
    for (;;) {
      // One read of up to length bytes. At end of file n is 0, which ends the entry; EINTR retries
      // the read.
      ssize_t n = ::read(source.file.get(), out, length);
      if (n >= 0) {
        count = static_cast<std::size_t>(n);
        break;
      }
      if (errno != EINTR) {
        int err = errno;
        zip_error_set(&source.error, ZIP_ER_READ, err);
        run.Fail(WithItem(ErrorText(ZIP_ER_READ, err), run.names[source.job]));
        return -1;
      }
    }
  } else if (!job.segments.empty()) {
    // Skips used-up or empty segments until one yields bytes or none are left, so 0 is returned
    // only after the last segment.
    while (source.segment < job.segments.size() && count == 0) {
      const SpillSegment& piece = job.segments[source.segment];
      std::int64_t left = piece.length - source.segmentOffset;
      if (left <= 0) {
        ++source.segment;
        source.segmentOffset = 0;
        continue;
      }
      count =
          static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(length)));
      // If ReadSpill fails, the read fails with the errno it left behind.
      if (!run.pipeline->ReadSpill(piece.offset + source.segmentOffset, out, count)) {
        int err = errno;
        zip_error_set(&source.error, ZIP_ER_READ, err);
        run.Fail(WithItem(ErrorText(ZIP_ER_READ, err), run.names[source.job]));
        return -1;
      }
      source.segmentOffset += static_cast<std::int64_t>(count);
    }
  } else {
    // Copies in-memory deflated bytes from offset. At the end count is 0, which ends the entry.
    count = std::min<std::size_t>(job.data.size() - source.offset, length);
    std::memcpy(out, job.data.data() + source.offset, count);
    source.offset += count;
  }
  source.sinceEvent += static_cast<std::int64_t>(count);
  if (source.sinceEvent >= kProgressStep) {
    // Progress counts the file's own bytes, whatever its compression.
    std::int64_t units = job.compressedSize > 0 ? source.sinceEvent * job.size / job.compressedSize
                                                : source.sinceEvent;
    run.Progress(units, run.names[source.job]);
    source.sinceEvent = 0;
  }
  return static_cast<zip_int64_t>(count);
}

zip_int64_t SourceCommand(JobSource* source, void* data, zip_uint64_t length,
                          zip_source_cmd_t command) {
  switch (command) {
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                            ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    case ZIP_SOURCE_STAT:
      return SourceStat(*source, data, length);
    case ZIP_SOURCE_OPEN:
      return SourceOpen(*source);
    case ZIP_SOURCE_READ:
      return SourceRead(*source, data, length);
    case ZIP_SOURCE_CLOSE:
      // Closes a stored job's file and tells the pipeline this job's bytes are no longer read.
      source->file.reset();
      source->run->pipeline->Release(source->job);
      return 0;
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&source->error, data, length);
    // libzip sends FREE when it is done with the source; the JobSource made in AddFileEntry is
    // deleted here.
    case ZIP_SOURCE_FREE:
      zip_error_fini(&source->error);
      delete source;
      return 0;
    default:
      zip_error_set(&source->error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

// No exception may cross libzip, so each one is caught here. Only the first is kept, and the
// command fails with ZIP_ER_INTERNAL.
zip_int64_t SourceCallback(void* userdata, void* data, zip_uint64_t length,
                           zip_source_cmd_t command) {
  auto* source = static_cast<JobSource*>(userdata);
  try {
    return SourceCommand(source, data, length, command);
  } catch (...) {
    if (!source->run->escaped) source->run->escaped = std::current_exception();
    zip_error_set(&source->error, ZIP_ER_INTERNAL, 0);
    return -1;
  }
}

// A nonzero answer makes libzip stop writing. An exception while asking also stops it, and the
// exception is kept.
int CancelCallback(zip_t*, void* userdata) {
  auto* run = static_cast<ZipRun*>(userdata);
  try {
    return run->Cancelled() ? 1 : 0;
  } catch (...) {
    if (!run->escaped) run->escaped = std::current_exception();
    return 1;
  }
}

// Zero asks for the core count, kept between 1 and 8. hardware_concurrency may answer 0, which
// becomes 1.
unsigned WorkerCount(unsigned wanted) {
  if (wanted > 0) return wanted;
  unsigned cores = std::thread::hardware_concurrency();
  return std::clamp(cores, 1u, 8u);
}

// The entries' names as stored, byte for byte. libzip's own lookup goes by names decoded
// to UTF-8, where a stored name that is no UTF-8 (read as code page 437) never meets the
// file name it came from.
std::unordered_map<std::string, zip_int64_t> StoredNames(zip_t* archive) {
  // When a name is stored twice, the first index wins, because emplace keeps an existing key.
  std::unordered_map<std::string, zip_int64_t> names;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    if (const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW))
      names.emplace(name, i);
  }
  return names;
}

std::string ArchiverError(zip_t* archive) {
  return zip_error_strerror(zip_get_error(archive));
}

// Adds or replaces the entry of one file with a source reading job `job`.
bool AddFileEntry(zip_t* archive, ZipRun& run, std::size_t job, zip_int64_t existing,
                  const TreeEntry& file, zip_uint64_t& index) {
  // From here the JobSource belongs to the source, and libzip frees it through ZIP_SOURCE_FREE.
  // Only when the source cannot be made is it freed right here.
  auto* state = new JobSource{&run, job, {}, {}, 0, 0, 0, 0};
  zip_error_init(&state->error);
  zip_source_t* source = zip_source_function(archive, SourceCallback, state);
  if (!source) {
    zip_error_fini(&state->error);
    delete state;
    return false;
  }
  if (existing >= 0) {
    index = static_cast<zip_uint64_t>(existing);
    if (zip_file_replace(archive, index, source, 0) != 0) {
      // libzip did not take over the source, so it is freed here; its FREE command deletes the
      // JobSource.
      zip_source_free(source);
      return false;
    }
  } else {
    // New entries are added by their scanned name, with the encoding guessed from its bytes.
    zip_int64_t added = zip_file_add(archive, file.name.c_str(), source, ZIP_FL_ENC_GUESS);
    if (added < 0) {
      zip_source_free(source);
      return false;
    }
    index = static_cast<zip_uint64_t>(added);
  }
  // The entry gets its time and attributes at once, before the data is known.
  return DescribeEntry(archive, index, file);
}

}  // namespace

ZipTreeResult ZipFolderTree(const std::string& archivePath, const std::string& root,
                            const ZipTreeOptions& options) {
  ZipTreeResult result;
  // Stays empty when the archive does not exist yet; otherwise holds the archive's device and
  // inode for the scan.
  FileIdentity self;
  struct stat archiveStat {};
  if (::stat(archivePath.c_str(), &archiveStat) == 0) {
    result.existedBefore = true;
    self = {true, archiveStat.st_dev, archiveStat.st_ino};
  }
  // Every return goes through finish, so a run that fails on a new archive leaves no file behind.
  auto finish = [&](std::string error) {
    result.ok = error.empty();
    result.error = std::move(error);
    // Only what this run wrote may go: an archive that was there before stays.
    if (!result.ok && !result.existedBefore) ::unlink(archivePath.c_str());
    return result;
  };

  std::vector<TreeEntry> tree;
  std::string scanError;
  if (!ScanTree(root, self, tree, scanError)) return finish(scanError);

  // Declared before the archive handle: the handle's sources read from it until discarded.
  ZipRun run(options);
  int openError = 0;
  // ZIP_CREATE opens an existing archive or starts a new one.
  ZipHandle archive(zip_open(archivePath.c_str(), ZIP_CREATE, &openError));
  if (!archive) {
    int systemError = 0;
    if (openError == ZIP_ER_OPEN || openError == ZIP_ER_READ) {
      // libzip keeps only its own code here; ask the system why the file cannot be read.
      UniqueFd probe(::open(archivePath.c_str(), O_RDONLY | O_CLOEXEC));
      systemError = probe ? 0 : errno;
    }
    return finish(ErrorText(openError, systemError));
  }
  zip_t* za = archive.get();

  // Which entries to add: every missing folder, every file missing or newer than its copy.
  const std::unordered_map<std::string, zip_int64_t> stored = StoredNames(za);
  std::vector<zip_int64_t> existing;
  std::vector<const TreeEntry*> files;
  for (const TreeEntry& entry : tree) {
    const auto found = stored.find(entry.name);
    const zip_int64_t index = found == stored.end() ? -1 : found->second;
    if (entry.isFolder) {
      // An existing folder entry is left as it is.
      if (index >= 0) continue;
      // Folder entries are named with a trailing "/", which is cut here; zip_dir_add writes the
      // folder form of the name.
      std::string name = entry.name.substr(0, entry.name.size() - 1);
      zip_int64_t added = zip_dir_add(za, name.c_str(), ZIP_FL_ENC_GUESS);
      if (added < 0 || !DescribeEntry(za, static_cast<zip_uint64_t>(added), entry))
        return finish(WithItem(ArchiverError(za), entry.name));
      continue;
    }
    // A file whose entry is up to date is skipped. A new file is queued with existing index -1,
    // which makes it an add rather than a replace.
    if (index >= 0 && !NewerThanEntry(za, static_cast<zip_uint64_t>(index), entry)) continue;
    existing.push_back(index);
    files.push_back(&entry);
  }
  // With nothing to add and an empty archive, the run fails, so a just-created archive is removed.
  // An archive that has entries goes on to close even when nothing is new.
  if (files.empty() && zip_get_num_entries(za, 0) == 0) return finish("Nothing to add");

  std::int64_t totalBytes = 0;
  for (const TreeEntry* file : files) {
    DeflateJob job;
    job.path = file->fullPath;
    job.plannedSize = file->size;
    // storeAsIs comes from the file's suffix. Whether the job is finally stored is read from
    // job.stored once it is deflated.
    job.storeAsIs = IsStoredSuffix(file->name);
    run.jobs.push_back(std::move(job));
    run.names.push_back(file->name);
    totalBytes += file->size;
  }
  // Every job starts undecided, so SourceStat gives libzip no sizes until the wait loop decides
  // it.
  run.decided.assign(files.size(), 0);
  // Deflating and writing each count once.
  run.SetTotal(2 * totalBytes);
  run.pipeline =
      std::make_unique<DeflatePipeline>(run.jobs, options.level, WorkerCount(options.threads));

  // Every entry gets its source before any deflating starts; the method is set once each job is
  // done.
  std::vector<zip_uint64_t> indexes(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!AddFileEntry(za, run, i, existing[i], *files[i], indexes[i]))
      return finish(WithItem(ArchiverError(za), files[i]->name));
  }

  // Each file's method is known once it is deflated; libzip needs it before writing.
  run.pipeline->Start();
  for (std::size_t i = 0; i < files.size(); ++i) {
    // Waits for files in list order, 50 ms at a time, checking for a cancel and sending a
    // zero-unit progress event at each step.
    while (!run.pipeline->WaitFor(i, kWaitStep)) {
      if (run.Cancelled()) return finish(ErrorText(ZIP_ER_CANCELLED, 0));
      run.Progress(0, run.names[i]);  // a long file still counts as progress
    }
    if (run.Cancelled()) return finish(ErrorText(ZIP_ER_CANCELLED, 0));
    const DeflateJob& job = run.jobs[i];
    // A failure of the pipeline is mapped onto libzip's open, read or write code, with the saved
    // errno.
    if (job.failure != DeflateJob::Failure::None) {
      int code = job.failure == DeflateJob::Failure::Open   ? ZIP_ER_OPEN
                 : job.failure == DeflateJob::Failure::Read ? ZIP_ER_READ
                                                            : ZIP_ER_WRITE;
      return finish(WithItem(ErrorText(code, job.errorNumber), run.names[i]));
    }
    // From here SourceStat reports this job's sizes and method.
    run.decided[i] = 1;
    // ZIP_CM_DEFAULT, which libzip writes as deflate, for a deflated job.
    std::int32_t method = job.stored ? ZIP_CM_STORE : ZIP_CM_DEFAULT;
    int level = job.stored ? 0 : options.level;
    if (zip_set_file_compression(za, indexes[i], method, static_cast<zip_uint32_t>(level)) != 0)
      return finish(WithItem(ArchiverError(za), run.names[i]));
    // Counts the deflating half of this file's progress units.
    run.Progress(job.plannedSize, run.names[i]);
  }

  // Registered only now, so cancelling during the write inside zip_close stops it.
  zip_register_cancel_callback_with_state(za, CancelCallback, nullptr, &run);
  if (zip_close(za) != 0) {
    // An exception kept by a callback is raised again first. The handle is then discarded as the
    // stack unwinds.
    if (run.escaped) std::rethrow_exception(run.escaped);
    // Reasons in order: a cancel, then a failure a callback recorded, then libzip's own message.
    std::string error = run.WasCancelled()      ? ErrorText(ZIP_ER_CANCELLED, 0)
                        : run.Failure().empty() ? ArchiverError(za)
                                                : run.Failure();
    return finish(error);
  }
  // A successful zip_close has already freed the handle, so the unique_ptr must not discard it as
  // well.
  archive.release();  // closed: nothing left to discard
  return finish({});
}

}  // namespace vw
