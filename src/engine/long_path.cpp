#include "engine/long_path.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <vector>

namespace vw {
namespace {

// Pieces handed to one openat call stay well below PATH_MAX.
constexpr std::size_t kPieceLimit = 2048;

std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

bool IsDirFd(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

UniqueFd OpenDirectoryLong(const std::string& path) {
  if (path.empty()) return UniqueFd();
  if (path.size() < PATH_MAX - 1)
    return UniqueFd(open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  UniqueFd fd(open(path[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  std::string piece;
  auto flush = [&]() {
    if (piece.empty()) return true;
    fd.reset(openat(fd.get(), piece.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    piece.clear();
    return fd.valid();
  };
  for (const std::string& part : Components(path)) {
    if (!fd) return UniqueFd();
    if (piece.size() + part.size() + 1 > kPieceLimit && !flush()) return UniqueFd();
    if (!piece.empty()) piece += '/';
    piece += part;
  }
  if (!fd || !flush()) return UniqueFd();
  return fd;
}

UniqueFd OpenDirectoryBelow(const std::string& base, const std::string& relative, bool noFollow) {
  UniqueFd fd = OpenDirectoryLong(base);
  if (!noFollow) {
    if (!fd || relative.empty()) return fd;
    return relative.size() < PATH_MAX - 1
               ? UniqueFd(openat(fd.get(), relative.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC))
               : OpenDirectoryLong(base + "/" + relative);
  }
  for (const std::string& part : Components(relative)) {
    if (!fd) return fd;
    fd.reset(openat(fd.get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // O_PATH with O_NOFOLLOW opens a link itself; refuse anything that is not a folder.
    if (fd && !IsDirFd(fd.get())) fd.reset();
  }
  return fd;
}

UniqueFd OpenParentLong(const std::string& path, std::string& leaf) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  std::size_t slash = p.rfind('/');
  std::string parent;
  if (slash == std::string::npos) {
    leaf = p;
    parent = ".";
  } else {
    leaf = p.substr(slash + 1);
    parent = slash == 0 ? "/" : p.substr(0, slash);
  }
  if (leaf.empty() || leaf == "." || leaf == "..") return UniqueFd();
  return OpenDirectoryLong(parent);
}

bool StatLong(const std::string& path, struct stat& st, bool noFollow) {
  if (path.empty()) return false;
  if (path.size() < PATH_MAX - 1)
    return (noFollow ? lstat(path.c_str(), &st) : stat(path.c_str(), &st)) == 0;
  std::string leaf;
  UniqueFd parent = OpenParentLong(path, leaf);
  return parent &&
         fstatat(parent.get(), leaf.c_str(), &st, noFollow ? AT_SYMLINK_NOFOLLOW : 0) == 0;
}

bool IsDirectoryLong(const std::string& path) {
  struct stat st;
  return StatLong(path, st, false) && S_ISDIR(st.st_mode);
}

std::string FullPathName(const std::string& path) {
  std::string absolute = path;
  if (path.empty() || path[0] != '/') {
    std::vector<char> buffer(PATH_MAX);
    std::string cwd = getcwd(buffer.data(), buffer.size()) ? buffer.data() : "/";
    absolute = cwd + "/" + path;
  }
  std::vector<std::string> kept;
  for (std::string& part : Components(absolute)) {
    if (part == ".") continue;
    if (part == "..") {
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    kept.push_back(std::move(part));
  }
  std::string result;
  for (const std::string& part : kept) result += "/" + part;
  if (result.empty()) result = "/";
  // Keep a trailing separator the caller wrote.
  if (path.size() > 1 && path.back() == '/' && result.back() != '/') result += '/';
  return result;
}

}  // namespace vw
