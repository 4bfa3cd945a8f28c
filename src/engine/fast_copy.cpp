#include "engine/fast_copy.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <random>

#include "engine/copy_extents.h"
#include "engine/long_path.h"
#include "engine/mirror_modes.h"
#include "platform/file_system.h"
#include "util/result.h"
#include "util/unique_fd.h"

namespace vw {
namespace {

constexpr std::string_view kTemporaryPrefix = ".~vaultwick-part-";
constexpr std::size_t kTemporaryRandom = 8;
// Bytes handed to one in-kernel copy call when the chunks are smaller.
constexpr std::int64_t kKernelBatch = 1 << 20;

}  // namespace

bool IsRandomSuffix(std::string_view text) {
  for (const char c : text)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

namespace {

std::string RandomSuffix() {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 engine{std::random_device{}()};
  std::string suffix(kTemporaryRandom, 'a');
  for (char& c : suffix) c = kAlphabet[engine() % (sizeof(kAlphabet) - 1)];
  return suffix;
}

// The temporary file in the target's folder, removed unless committed; every call goes
// through the folder's descriptor.
class TemporaryTarget {
 public:
  TemporaryTarget(int folder, const std::string& leaf) : folder_(folder), leaf_(leaf) {}
  Status Create() {
    for (int attempt = 0; attempt < 16; ++attempt) {
      name_ = std::string(kTemporaryPrefix) + RandomSuffix();
      fd_.reset(fs::CreateNewFileAt(folder_, name_, 0600));
      if (fd_) return {};
      if (errno != EEXIST) break;
    }
    name_.clear();
    return Error(std::strerror(errno));
  }
  int fd() const { return fd_.get(); }
  // Some file systems tell a failed write only here.
  Status Close() {
    if (fs::Close(fd_.release()) != 0) return Error(std::strerror(errno));
    return {};
  }
  // Renames over the target; a link at the target's name is replaced, never followed.
  Status Commit() {
    if (fs::RenameAt(folder_, name_, folder_, leaf_, fs::RenameMode::Replace) != 0)
      return Error(std::strerror(errno));
    name_.clear();
    return {};
  }
  ~TemporaryTarget() {
    fd_.reset();
    if (!name_.empty()) fs::RemoveFileAt(folder_, name_);
  }

 private:
  int folder_;
  UniqueFd fd_;
  std::string leaf_;
  std::string name_;
};

UniqueFd OpenSource(const std::string& source, fs::FileStat& st) {
  UniqueFd fd;
  if (source.size() < 4000) {
    fd.reset(fs::OpenPathForReading(source));
  } else {
    std::string leaf;
    UniqueFd parent = OpenParentLong(source, leaf);
    if (parent) fd.reset(fs::OpenPathForReadingAt(parent.get(), leaf));
  }
  // Only regular files: a FIFO put in a file's place must not block the run.
  if (fd && (fs::StatOpen(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))) fd.reset();
  return fd;
}

// Root keeps the source's owner and group, as cp -a does; the set-ID bits stay only on a copy
// that has both.
bool TakeSourceOwnerAndMode(int fd, const fs::FileStat& source) {
  const bool root = fs::EffectiveUser() == 0;
  fs::FileStat copy;
  if (root || (source.st_mode & (S_ISUID | S_ISGID)) != 0) {
    if (fs::StatOpen(fd, &copy) != 0) return false;
    // A change of owner costs a metadata write: only where the owner differs. When it fails
    // the copy keeps its owner and so loses its set-ID bits below.
    if (root && (copy.st_uid != source.st_uid || copy.st_gid != source.st_gid) &&
        fs::SetOwner(fd, source.st_uid, source.st_gid) == 0) {
      copy.st_uid = source.st_uid;
      copy.st_gid = source.st_gid;
    }
  } else {
    copy.st_uid = source.st_uid;  // no set-ID bits to decide on: no need to look
    copy.st_gid = source.st_gid;
  }
  return fs::SetMode(fd, MirrorFileMode(source, copy.st_uid, copy.st_gid)) == 0;
}

ssize_t ReadSome(int fd, char* buffer, std::size_t count) {
  for (;;) {
    const ssize_t n = fs::Read(fd, buffer, count);
    if (n >= 0 || errno != EINTR) return n;
  }
}

// A source written while it was copied (an in-place rewrite keeps its size but moves its
// modification time) gave a copy of no one moment.
bool ChangedSince(const fs::FileStat& opened, const fs::FileStat& now) {
  return now.st_size != opened.st_size || now.st_mtim.tv_sec != opened.st_mtim.tv_sec ||
         now.st_mtim.tv_nsec != opened.st_mtim.tv_nsec;
}

// The progress handler as one copy calls it; the stop flag it may set lasts for the copy.
class CopyNotifier {
 public:
  CopyNotifier(const CopyProgressHandler& handler, const std::string& source,
               const std::string& target)
      : handler_(handler), source_(source), target_(target) {}
  void operator()(std::int64_t total, std::int64_t copied, const std::string& error) {
    if (handler_) handler_(source_, target_, total, copied, error, stop_);
  }
  bool Stopped() const { return stop_; }

 private:
  const CopyProgressHandler& handler_;
  const std::string& source_;
  const std::string& target_;
  bool stop_ = false;
};

// The source's data into the temporary copy, chunk by chunk with a report after each, and
// holes kept as holes. The kernel copies where it can; plain reads and writes take over where
// it cannot, or to tell an error from the end of the file.
class DataCopy {
 public:
  DataCopy(int in, int out, const fs::FileStat& source, CopyNotifier& notify, const CopyIo* io)
      : in_(in),
        out_(out),
        size_(static_cast<std::int64_t>(source.st_size)),
        chunk_(CopyChunkSize(size_)),
        notify_(notify),
        io_(io),
        extents_(in, out, source, chunk_),
        inKernel_(!(io && io->write)) {}

  // Until the whole size is written, the handler stops the copy or a step fails (which the
  // handler hears of); true when the copy holds exactly the source's size.
  bool Run() {
    while (position_ < size_ && !notify_.Stopped()) {
      const bool goOn = inKernel_ ? CopyInKernel() : CopyChunk();
      if (!goOn) break;
    }
    if (position_ != size_) return false;
    if (!extents_.Finish()) {
      notify_(size_, position_, "Write failed at pos " + std::to_string(position_));
      return false;
    }
    return true;
  }

 private:
  // Small chunks are copied several at a time, and then reported one by one: the handler
  // sees the same calls and a stop still ends the copy (whose temporary file is then
  // discarded), at a fraction of the calls.
  bool CopyInKernel() {
    const std::int64_t batch = std::min<std::int64_t>(
        size_ - position_, std::max(static_cast<std::int64_t>(chunk_), kKernelBatch));
    const std::int64_t end = position_ + batch;
    std::int64_t done = position_;
    while (done < end) {
      const ssize_t n = extents_.CopyOrSkip(done, static_cast<std::size_t>(end - done));
      if (n <= 0) break;
      done += n;
    }
    // Not supported here, or an error or end of file to be told apart by plain calls.
    if (done < end) inKernel_ = false;
    while (position_ < done && !notify_.Stopped()) {
      position_ = std::min<std::int64_t>(position_ + static_cast<std::int64_t>(chunk_), done);
      notify_(size_, position_, "");
    }
    return true;
  }

  // One chunk by plain calls: a hole passed over, or data read and written.
  bool CopyChunk() {
    const auto want = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(chunk_), size_ - position_));
    const std::int64_t hole = extents_.SkipHole(position_, want);
    if (hole > 0) {
      position_ += hole;
      if (extents_.ChunkDone(position_)) notify_(size_, position_, "");
      return true;
    }
    if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(chunk_);
    const ssize_t got =
        hole < 0 ? -1 : ReadSome(in_, buffer_.get(), extents_.ReadLength(position_, want));
    // Every byte read so far has been written: the position counts both.
    if (got < 0) {
      notify_(size_, position_, "Read failed at " + std::to_string(position_));
      return false;
    }
    if (got == 0) {
      notify_(size_, position_, "Nothing read at " + std::to_string(position_));
      return false;
    }
    const std::size_t written = WriteAll(static_cast<std::size_t>(got));
    position_ += static_cast<std::int64_t>(written);
    if (written < static_cast<std::size_t>(got)) {
      notify_(size_, position_, "Write failed at pos " + std::to_string(position_));
      return false;
    }
    if (extents_.ChunkDone(position_)) notify_(size_, position_, "");
    return true;
  }

  // Writes `count` bytes of the buffer; the bytes written, fewer when the target took no more.
  std::size_t WriteAll(std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
      const ssize_t n = io_ && io_->write ? io_->write(out_, buffer_.get() + done, count - done)
                                          : fs::Write(out_, buffer_.get() + done, count - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    return done;
  }

  int in_;
  int out_;
  std::int64_t size_;
  std::size_t chunk_;
  CopyNotifier& notify_;
  const CopyIo* io_;
  CopyExtents extents_;
  bool inKernel_;
  std::int64_t position_ = 0;  // bytes written to the copy
  std::unique_ptr<char[]> buffer_;
};

}  // namespace

std::size_t CopyChunkSize(std::int64_t sourceSize) {
  std::int64_t blocks = sourceSize < 0 ? 1 : sourceSize / 4096 / 3;
  if (blocks < 5) blocks = 1;
  return static_cast<std::size_t>(std::min<std::int64_t>(blocks * 4096, 8388608));
}

bool IsCopyTemporaryName(std::string_view name) {
  return name.size() == kTemporaryPrefix.size() + kTemporaryRandom &&
         name.substr(0, kTemporaryPrefix.size()) == kTemporaryPrefix &&
         IsRandomSuffix(name.substr(kTemporaryPrefix.size()));
}

namespace {

// The copy of the open file `in` (as it was when `opened` was taken) into `targetName` of
// `targetFolder`; the source's mode bits are carried over, and told of, when `takeModes`.
CopyOutcome CopyOpenInto(int in, const fs::FileStat& opened, CopyNotifier& notify, int targetFolder,
                         const std::string& targetName, const std::string& target, const CopyIo* io,
                         bool takeModes, const BeforeReplace& beforeReplace) {
  CopyOutcome outcome;
  const std::int64_t size = static_cast<std::int64_t>(opened.st_size);
  TemporaryTarget out(targetFolder, targetName);  // removed on every path but the commit
  if (const Status created = out.Create(); !created.ok()) {
    notify(size, 0, "Exception: Cannot create file " + target + ". " + created.error());
    return outcome;
  }
  if (!DataCopy(in, out.fd(), opened, notify, io).Run()) return outcome;

  // A source that changed while it was copied is not kept: the next run copies it again.
  fs::FileStat now;
  const bool known = fs::StatOpen(in, &now) == 0;
  if (known && ChangedSince(opened, now)) {
    outcome.report.sourceChanged = true;
    return outcome;
  }
  // The times the source had when it was opened (with their nanoseconds), and the mode bits
  // when asked, set on the copy before it takes the target's name. Times that cannot be set
  // leave a copy that differs in time, which the next run copies again: nothing is lost.
  if (known) fs::SetTimes(out.fd(), opened.st_atim, opened.st_mtim);
  if (takeModes) {
    outcome.report.read = known;
    outcome.report.set = known && TakeSourceOwnerAndMode(out.fd(), now);
  }
  Status committed = out.Close();
  if (committed.ok() && beforeReplace && !beforeReplace()) return outcome;
  if (committed.ok()) committed = out.Commit();
  if (!committed.ok()) {
    notify(size, size, "Exception: Cannot create file " + target + ". " + committed.error());
    return outcome;
  }
  outcome.copied = true;
  return outcome;
}

CopyOutcome CopyInto(const std::string& source, int targetFolder, const std::string& targetName,
                     const std::string& target, const CopyProgressHandler& handler,
                     const CopyIo* io, bool takeModes, const BeforeReplace& beforeReplace) {
  CopyNotifier notify(handler, source, target);
  fs::FileStat opened;
  const UniqueFd in = OpenSource(source, opened);
  if (!in) {
    notify(-1, 0, "Failed to open source for reading");
    return {};
  }
  return CopyOpenInto(in.get(), opened, notify, targetFolder, targetName, target, io, takeModes,
                      beforeReplace);
}

}  // namespace

bool FastCopyFile(const std::string& source, const std::string& target,
                  const CopyProgressHandler& handler, const CopyIo* io, CopyReport* report) {
  std::string leaf;
  UniqueFd folder = OpenParentLong(target, leaf);
  if (!folder) {
    const int error = errno ? errno : ENOENT;
    fs::FileStat st;
    UniqueFd in = OpenSource(source, st);
    bool stop = false;
    if (handler)
      handler(source, target, in ? st.st_size : -1, 0,
              in ? "Exception: Cannot create file " + target + ". " + std::strerror(error)
                 : "Failed to open source for reading",
              stop);
    return false;
  }
  const CopyOutcome outcome =
      CopyInto(source, folder.get(), leaf, target, handler, io, report != nullptr, {});
  if (report) *report = outcome.report;
  return outcome.copied;
}

CopyOutcome FastCopyFileAt(const std::string& source, int targetFolder,
                           const std::string& targetName, const std::string& target,
                           const CopyProgressHandler& handler, const CopyIo* io,
                           const BeforeReplace& beforeReplace) {
  return CopyInto(source, targetFolder, targetName, target, handler, io, true, beforeReplace);
}

CopyOutcome FastCopyOpenFileAt(int sourceFile, const std::string& source, int targetFolder,
                               const std::string& targetName, const std::string& targetPath,
                               const CopyProgressHandler& handler, const CopyIo* io) {
  CopyNotifier notify(handler, source, targetPath);
  fs::FileStat opened;
  if (fs::StatOpen(sourceFile, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    notify(-1, 0, "Failed to open source for reading");
    return {};
  }
  return CopyOpenInto(sourceFile, opened, notify, targetFolder, targetName, targetPath, io, true,
                      {});
}

}  // namespace vw
