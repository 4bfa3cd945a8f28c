#include "engine/fast_copy.h"

#include <fcntl.h>
#include <sys/capability.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <random>

#include "engine/copy_extents.h"
#include "engine/long_path.h"
#include "engine/mirror_modes.h"
#include "util/unique_fd.h"

namespace vw {
namespace {

constexpr std::string_view kTemporaryPrefix = ".~vaultwick-part-";
constexpr std::size_t kTemporaryRandom = 8;
// Bytes handed to one in-kernel copy call when the chunks are smaller.
constexpr std::int64_t kKernelBatch = 1 << 20;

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
  bool Create(std::string& error) {
    for (int attempt = 0; attempt < 16; ++attempt) {
      name_ = std::string(kTemporaryPrefix) + RandomSuffix();
      fd_.reset(openat(folder_, name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                       0600));
      if (fd_) return true;
      if (errno != EEXIST) break;
    }
    error = std::strerror(errno);
    name_.clear();
    return false;
  }
  int fd() const { return fd_.get(); }
  // Renames over the target; a link at the target's name is replaced, never followed.
  bool Commit(std::string& error) {
    if (close(fd_.release()) != 0 ||
        renameat(folder_, name_.c_str(), folder_, leaf_.c_str()) != 0) {
      error = std::strerror(errno);
      return false;
    }
    name_.clear();
    return true;
  }
  ~TemporaryTarget() {
    fd_.reset();
    if (!name_.empty()) unlinkat(folder_, name_.c_str(), 0);
  }

 private:
  int folder_;
  UniqueFd fd_;
  std::string leaf_;
  std::string name_;
};

UniqueFd OpenSource(const std::string& source, struct stat& st) {
  constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  UniqueFd fd;
  if (source.size() < 4000) {
    fd.reset(open(source.c_str(), kFlags));
  } else {
    std::string leaf;
    UniqueFd parent = OpenParentLong(source, leaf);
    if (parent) fd.reset(openat(parent.get(), leaf.c_str(), kFlags));
  }
  // Only regular files: a FIFO put in a file's place must not block the run.
  if (fd && (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))) fd.reset();
  return fd;
}

// Root keeps the source's owner and group, as cp -a does; the set-ID bits stay only on a copy
// that has both.
bool TakeSourceOwnerAndMode(int fd, const struct stat& source) {
  const bool root = geteuid() == 0;
  struct stat copy;
  if (root || (source.st_mode & (S_ISUID | S_ISGID)) != 0) {
    if (fstat(fd, &copy) != 0) return false;
    // A change of owner costs a metadata write: only where the owner differs. When it fails
    // the copy keeps its owner and so loses its set-ID bits below.
    if (root && (copy.st_uid != source.st_uid || copy.st_gid != source.st_gid) &&
        fchown(fd, source.st_uid, source.st_gid) == 0) {
      copy.st_uid = source.st_uid;
      copy.st_gid = source.st_gid;
    }
  } else {
    copy.st_uid = source.st_uid;  // no set-ID bits to decide on: no need to look
    copy.st_gid = source.st_gid;
  }
  return fchmod(fd, MirrorFileMode(source, copy.st_uid, copy.st_gid)) == 0;
}

ssize_t ReadSome(int fd, char* buffer, std::size_t count) {
  for (;;) {
    ssize_t n = read(fd, buffer, count);
    if (n >= 0 || errno != EINTR) return n;
  }
}

}  // namespace

std::size_t CopyChunkSize(std::int64_t sourceSize) {
  std::int64_t blocks = sourceSize < 0 ? 1 : sourceSize / 4096 / 3;
  if (blocks < 5) blocks = 1;
  return static_cast<std::size_t>(std::min<std::int64_t>(blocks * 4096, 8388608));
}

bool IsCopyTemporaryName(std::string_view name) {
  return name.size() == kTemporaryPrefix.size() + kTemporaryRandom &&
         name.substr(0, kTemporaryPrefix.size()) == kTemporaryPrefix;
}

bool FastCopyFile(const std::string& source, const std::string& target,
                  const CopyProgressHandler& handler, const CopyIo* io, CopyReport* report) {
  std::string leaf;
  UniqueFd folder = OpenParentLong(target, leaf);
  if (!folder) {
    const int error = errno ? errno : ENOENT;
    struct stat st;
    UniqueFd in = OpenSource(source, st);
    bool stop = false;
    if (handler)
      handler(source, target, in ? st.st_size : -1, 0,
              in ? "Exception: Cannot create file " + target + ". " + std::strerror(error)
                 : "Failed to open source for reading",
              stop);
    return false;
  }
  return FastCopyFileAt(source, folder.get(), leaf, target, handler, io, report);
}

bool FastCopyFileAt(const std::string& source, int targetFolder, const std::string& targetName,
                    const std::string& target, const CopyProgressHandler& handler, const CopyIo* io,
                    CopyReport* report) {
  bool stop = false;
  auto notify = [&](std::int64_t total, std::int64_t copied, const std::string& error) {
    if (handler) handler(source, target, total, copied, error, stop);
  };

  struct stat sourceStat;
  UniqueFd in = OpenSource(source, sourceStat);
  if (!in) {
    notify(-1, 0, "Failed to open source for reading");
    return false;
  }
  const std::int64_t size = static_cast<std::int64_t>(sourceStat.st_size);
  TemporaryTarget out(targetFolder, targetName);
  std::string error;
  if (!out.Create(error)) {
    notify(size, 0, "Exception: Cannot create file " + target + ". " + error);
    return false;
  }

  std::int64_t position = 0;  // bytes written to the target
  std::int64_t dataRead = 0;
  const std::size_t chunk = CopyChunkSize(size);
  std::unique_ptr<char[]> buffer;
  CopyExtents extents(in.get(), out.fd(), sourceStat, chunk);  // holes stay holes
  bool inKernel = !(io && io->write);
  auto writeFn = [&](int fd, const void* data, std::size_t count) -> ssize_t {
    return io && io->write ? io->write(fd, data, count) : write(fd, data, count);
  };

  while (position < size && !stop) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::int64_t>(chunk, size - position));
    if (inKernel) {
      // Small chunks are copied several at a time, and then reported one by one: the
      // handler sees the same calls and a stop still ends the copy (whose temporary file is
      // then discarded), at a fraction of the calls.
      const std::int64_t batch =
          std::min<std::int64_t>(size - position, std::max<std::int64_t>(chunk, kKernelBatch));
      std::int64_t done = position;
      while (done < position + batch) {
        ssize_t n = extents.CopyOrSkip(done, static_cast<std::size_t>(position + batch - done));
        if (n <= 0) break;
        done += n;
      }
      // Not supported here, or an error or end of file to be told apart by plain calls.
      if (done < position + batch) inKernel = false;
      while (position < done && !stop) {
        position = std::min<std::int64_t>(position + static_cast<std::int64_t>(chunk), done);
        dataRead = position;
        notify(size, position, "");
      }
      if (stop || position != done) break;
      continue;
    }
    const std::int64_t hole = extents.SkipHole(position, want);
    if (hole > 0) {
      position += hole;
      dataRead = position;
      if (extents.ChunkDone(position)) notify(size, position, "");
      continue;
    }
    if (!buffer) buffer.reset(new char[chunk]);
    ssize_t got =
        hole < 0 ? -1 : ReadSome(in.get(), buffer.get(), extents.ReadLength(position, want));
    if (got < 0) {
      notify(size, position, "Read failed at " + std::to_string(dataRead));
      break;
    }
    if (got == 0) {
      notify(size, position, "Nothing read at " + std::to_string(position));
      break;
    }
    dataRead += got;
    std::size_t done = 0;
    while (done < static_cast<std::size_t>(got)) {
      ssize_t n = writeFn(out.fd(), buffer.get() + done, static_cast<std::size_t>(got) - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    position += static_cast<std::int64_t>(done);
    if (done < static_cast<std::size_t>(got)) {
      notify(size, position, "Write failed at pos " + std::to_string(position));
      break;
    }
    if (extents.ChunkDone(position)) notify(size, position, "");
  }

  if (position != size) return false;
  if (!extents.Finish()) {
    notify(size, position, "Write failed at pos " + std::to_string(position));
    return false;
  }
  // A source written while it was copied (an in-place rewrite keeps its size but moves its
  // modification time) gave a copy of no one moment: it is not kept, and the next run
  // copies the file again.
  struct stat now;
  const bool known = fstat(in.get(), &now) == 0;
  if (known &&
      (now.st_size != sourceStat.st_size || now.st_mtim.tv_sec != sourceStat.st_mtim.tv_sec ||
       now.st_mtim.tv_nsec != sourceStat.st_mtim.tv_nsec)) {
    if (report) report->sourceChanged = true;
    return false;
  }
  // The times the source had when it was opened (with their nanoseconds), and the mode bits
  // when asked, set on the copy before it takes the target's name.
  if (known) {
    const struct timespec times[2] = {sourceStat.st_atim, sourceStat.st_mtim};
    futimens(out.fd(), times);
  }
  if (report) {
    report->read = known;
    report->set = known && TakeSourceOwnerAndMode(out.fd(), now);
  }
  if (!out.Commit(error)) {
    notify(size, position, "Exception: Cannot create file " + target + ". " + error);
    return false;
  }
  return true;
}

bool EnablePrivilege(const std::string& name) {
  if (name == "SeSecurityPrivilege") return true;
  if (name != "SeBackupPrivilege") return false;
  cap_t caps = cap_get_proc();
  if (!caps) return false;
  cap_value_t value = CAP_DAC_READ_SEARCH;
  cap_flag_value_t permitted = CAP_CLEAR;
  cap_get_flag(caps, value, CAP_PERMITTED, &permitted);
  if (permitted == CAP_SET && cap_set_flag(caps, CAP_EFFECTIVE, 1, &value, CAP_SET) == 0)
    cap_set_proc(caps);
  cap_free(caps);
  caps = cap_get_proc();
  if (!caps) return false;
  cap_flag_value_t effective = CAP_CLEAR;
  cap_get_flag(caps, value, CAP_EFFECTIVE, &effective);
  cap_free(caps);
  return effective == CAP_SET;
}

}  // namespace vw
