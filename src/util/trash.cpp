/*
 * Moves an entry into a trash folder with files and info subfolders: an info file made exclusively
 * under info reserves a free name and records the percent-encoded absolute path and local deletion
 * time, then the entry is renamed under files without replacing anything. A move across file
 * systems falls back to copying a file or link and removing the source; whatever fails undoes the
 * reservation.
 */
#include "util/trash.h"

#include <cerrno>
#include <ctime>
#include <vector>

#include "platform/file_system.h"
#include "util/paths.h"
#include "util/unique_fd.h"
#include "util/utf8.h"

namespace vw {

namespace {

constexpr std::string_view kInfoSuffix = ".trashinfo";

bool MakeFolder(const std::string& path) {
  // An existing folder counts as made; an existing non-folder does not.
  return fs::MakeFolder(path, 0700) == 0 || (errno == EEXIST && IsDirectory(path));
}

bool WriteAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = fs::Write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes counts as failure, so the loop cannot spin.
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::string AbsolutePath(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  const std::string current = fs::CurrentFolder();
  // Empty when the working folder is unknown, which makes MoveToTrash give up.
  if (current.empty()) return {};
  return AddBackslash(current) + path;
}

// The longest start of `name` (whole characters) that leaves room for `reserve` bytes.
std::string FitName(const std::string& name, std::size_t reserve) {
  constexpr std::size_t kNameMax = 255;
  if (name.size() + reserve <= kNameMax) return name;
  std::vector<std::size_t> offsets;
  utf8::Decode(name, &offsets);
  std::size_t cut = 0;
  // Offsets are character starts, so the cut never splits a character; a 260-byte name with 12
  // bytes reserved is cut at the last start at or below 243.
  for (const std::size_t offset : offsets)
    if (offset + reserve <= kNameMax) cut = offset;
  return name.substr(0, cut);
}

std::string DeletionDate() {
  const time_t now = time(nullptr);
  struct tm local {};
  char text[32] = {};
  // Local time without a zone; an empty result makes MoveToTrash give up.
  if (!localtime_r(&now, &local) || strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local) == 0)
    return {};
  return text;
}

// Copies a file or link to `target` (which must not exist yet) keeping mode and times.
bool CopyEntry(const std::string& source, const std::string& target, const fs::FileStat& st) {
  if (S_ISLNK(st.st_mode)) {
    std::string link;
    // A link is made again with the same target text, never followed.
    if (fs::ReadLinkAt(fs::kWorkingFolder, source, link) != 0) return false;
    return fs::MakeLinkAt(link, fs::kWorkingFolder, target) == 0;
  }
  if (!S_ISREG(st.st_mode)) return false;
  UniqueFd in(fs::OpenFileForReadingAt(fs::kWorkingFolder, source));
  if (!in.valid()) return false;
  UniqueFd out(fs::CreateNewFile(target, 0600));
  if (!out.valid()) return false;
  bool ok = true;
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const ssize_t n = fs::Read(in.get(), buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    if (!WriteAll(out.get(), std::string(buffer.data(), static_cast<std::size_t>(n)))) {
      ok = false;
      break;
    }
  }
  ok = ok && fs::SetMode(out.get(), st.st_mode & 07777) == 0 &&
       fs::SetTimes(out.get(), st.st_atim, st.st_mtim) == 0;
  ok = out.close() && ok;
  // A partial or failed copy is removed so no half file remains under the trash.
  if (!ok) fs::RemoveFile(target);
  return ok;
}

// A rename that never replaces an item someone put there meanwhile.
bool MoveNoReplace(const std::string& from, const std::string& to) {
  return fs::RenamePath(from, to, fs::RenameMode::NoReplace) == 0;
}

}  // namespace

bool MoveToRecycleBin(const std::string& path) {
  return MoveToTrash(path, HomeTrashFolder());
}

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
  fs::FileStat st{};
  if (path.empty() || trash.empty() || fs::StatPathNoFollow(path, &st) != 0) return false;
  const std::string absolute = AbsolutePath(path);
  const std::string date = DeletionDate();
  const std::string name = ExtractFileName(absolute);
  if (absolute.empty() || date.empty() || name.empty() || name == "." || name == "..") return false;

  const std::string filesFolder = AddBackslash(trash) + "files";
  const std::string infoFolder = AddBackslash(trash) + "info";
  // The trash, files and info folders are made with mode 0700; an existing folder is reused.
  if (!ForceDirectoriesLong(ExtractFilePath(RemoveBackslash(trash))) || !MakeFolder(trash) ||
      !MakeFolder(filesFolder) || !MakeFolder(infoFolder))
    return false;

  const std::string info =
      "[Trash Info]\nPath=" + TrashInfoPath(absolute) + "\nDeletionDate=" + date + "\n";
  for (int attempt = 1; attempt < 100000; ++attempt) {
    const std::string suffix = attempt == 1 ? "" : "." + std::to_string(attempt);
    // Names run "name", "name.2", "name.3" and so on; FitName keeps room for the suffix and
    // ".trashinfo", so the info file name stays within 255 bytes.
    const std::string candidate = FitName(name, suffix.size() + kInfoSuffix.size()) + suffix;
    const std::string infoFile = AddBackslash(infoFolder) + candidate + std::string(kInfoSuffix);
    const std::string target = AddBackslash(filesFolder) + candidate;

    // The info file, made exclusively, reserves the name against other trashing programs.
    UniqueFd fd(fs::CreateNewFile(infoFile, 0600));
    if (!fd.valid()) {
      if (errno == EEXIST) continue;
      return false;
    }
    fs::FileStat existing{};
    // An entry already under files with this name, even one without an info file, means the name
    // is taken: free the reservation and try the next.
    if (fs::StatPathNoFollow(target, &existing) == 0) {
      fd.reset();
      fs::RemoveFile(infoFile);
      continue;
    }
    const bool written = WriteAll(fd.get(), info);
    if (!fd.close() || !written) {
      fs::RemoveFile(infoFile);
      return false;
    }
    if (MoveNoReplace(path, target)) return true;
    if (errno == EEXIST) {  // taken between the check and the move: try the next name
      fs::RemoveFile(infoFile);
      continue;
    }
    // EXDEV means another file system: only a file or link is copied, so a folder there fails.
    if (errno == EXDEV && CopyEntry(path, target, st)) {
      if (fs::RemoveFile(path) == 0) return true;
      // When the source cannot be removed the copy goes, so the entry is not left in both places.
      fs::RemoveFile(target);
    }
    fs::RemoveFile(infoFile);
    return false;
  }
  return false;
}

}  // namespace vw
