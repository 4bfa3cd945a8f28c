#include "util/trash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "util/paths.h"
#include "util/unique_fd.h"
#include "util/utf8.h"

namespace vw {

namespace {

constexpr std::string_view kInfoSuffix = ".trashinfo";

bool MakeFolder(const std::string& path) {
  return mkdir(path.c_str(), 0700) == 0 || (errno == EEXIST && IsDirectory(path));
}

bool WriteAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::string AbsolutePath(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  std::vector<char> buffer(PATH_MAX);
  if (!getcwd(buffer.data(), buffer.size())) return {};
  return AddBackslash(buffer.data()) + path;
}

// The longest start of `name` (whole characters) that leaves room for `reserve` bytes.
std::string FitName(const std::string& name, std::size_t reserve) {
  constexpr std::size_t kNameMax = 255;
  if (name.size() + reserve <= kNameMax) return name;
  std::vector<std::size_t> offsets;
  utf8::Decode(name, &offsets);
  std::size_t cut = 0;
  for (const std::size_t offset : offsets)
    if (offset + reserve <= kNameMax) cut = offset;
  return name.substr(0, cut);
}

std::string DeletionDate() {
  const time_t now = time(nullptr);
  struct tm local {};
  char text[32] = {};
  if (!localtime_r(&now, &local) || strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local) == 0)
    return {};
  return text;
}

// Copies a file or link to `target` (which must not exist yet) keeping mode and times.
bool CopyEntry(const std::string& source, const std::string& target, const struct stat& st) {
  if (S_ISLNK(st.st_mode)) {
    std::vector<char> link(static_cast<std::size_t>(st.st_size) + 1);
    const ssize_t n = readlink(source.c_str(), link.data(), link.size());
    if (n < 0 || static_cast<std::size_t>(n) >= link.size()) return false;
    return symlink(std::string(link.data(), static_cast<std::size_t>(n)).c_str(), target.c_str()) ==
           0;
  }
  if (!S_ISREG(st.st_mode)) return false;
  UniqueFd in(open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!in.valid()) return false;
  UniqueFd out(open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!out.valid()) return false;
  bool ok = true;
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const ssize_t n = read(in.get(), buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    if (!WriteAll(out.get(), std::string(buffer.data(), static_cast<std::size_t>(n)))) {
      ok = false;
      break;
    }
  }
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  ok = ok && fchmod(out.get(), st.st_mode & 07777) == 0 && futimens(out.get(), times) == 0;
  ok = out.close() && ok;
  if (!ok) unlink(target.c_str());
  return ok;
}

// rename() that never replaces an item someone put there meanwhile.
bool MoveNoReplace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // File systems without the flag: the check just made has to do.
  return rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

std::string HomeTrashFolder() {
  const std::string dataHome = DataFolderPath("", "", true, false);
  return dataHome.empty() ? std::string() : dataHome + "Trash";
}

std::string TrashInfoPath(const std::string& absolutePath) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : absolutePath) {
    const auto c = static_cast<unsigned char>(ch);
    const bool plain =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
        std::string_view("/-_.!~*'()").find(static_cast<char>(c)) != std::string_view::npos;
    if (plain) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

bool MoveToTrash(const std::string& path, const std::string& trash) {
  struct stat st {};
  if (path.empty() || trash.empty() || lstat(path.c_str(), &st) != 0) return false;
  const std::string absolute = AbsolutePath(path);
  const std::string date = DeletionDate();
  const std::string name = ExtractFileName(absolute);
  if (absolute.empty() || date.empty() || name.empty() || name == "." || name == "..") return false;

  const std::string filesFolder = AddBackslash(trash) + "files";
  const std::string infoFolder = AddBackslash(trash) + "info";
  if (!ForceDirectoriesLong(ExtractFilePath(RemoveBackslash(trash))) || !MakeFolder(trash) ||
      !MakeFolder(filesFolder) || !MakeFolder(infoFolder))
    return false;

  const std::string info =
      "[Trash Info]\nPath=" + TrashInfoPath(absolute) + "\nDeletionDate=" + date + "\n";
  for (int attempt = 1; attempt < 100000; ++attempt) {
    const std::string suffix = attempt == 1 ? "" : "." + std::to_string(attempt);
    const std::string candidate = FitName(name, suffix.size() + kInfoSuffix.size()) + suffix;
    const std::string infoFile = AddBackslash(infoFolder) + candidate + std::string(kInfoSuffix);
    const std::string target = AddBackslash(filesFolder) + candidate;

    // The info file, made exclusively, reserves the name against other trashing programs.
    UniqueFd fd(open(infoFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!fd.valid()) {
      if (errno == EEXIST) continue;
      return false;
    }
    struct stat existing {};
    if (lstat(target.c_str(), &existing) == 0) {
      fd.reset();
      unlink(infoFile.c_str());
      continue;
    }
    const bool written = WriteAll(fd.get(), info);
    if (!fd.close() || !written) {
      unlink(infoFile.c_str());
      return false;
    }
    if (MoveNoReplace(path, target)) return true;
    if (errno == EEXIST) {  // taken between the check and the move: try the next name
      unlink(infoFile.c_str());
      continue;
    }
    if (errno == EXDEV && CopyEntry(path, target, st)) {
      if (unlink(path.c_str()) == 0) return true;
      unlink(target.c_str());
    }
    unlink(infoFile.c_str());
    return false;
  }
  return false;
}

}  // namespace vw
