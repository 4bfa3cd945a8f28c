/*
 * Splits paths into names and opens folders whatever their length. A path within the whole-path
 * limit goes to one call; a longer one is opened from "/" or "." piece by piece, each piece
 * relative to the descriptor of the last. OpenParentLong, StatLong and IsDirectoryLong all rest on
 * OpenDirectoryLong, so a long path's stat is asked of its parent's descriptor and its leaf.
 */
#include "engine/long_path.h"

#include <vector>

#include "util/paths.h"

namespace vw {
namespace {

// Pieces handed to one openat call stay well below PATH_MAX.
constexpr std::size_t kPieceLimit = 2048;

// On Windows "/" and a backslash both separate names.
#ifdef _WIN32
constexpr const char* kSeparators = "/\\";
#else
constexpr const char* kSeparators = "/";
#endif

}  // namespace

std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // Empty names are skipped: "/a//b/" gives "a" and "b".
  while (start <= path.size()) {
    std::size_t end = path.find_first_of(kSeparators, start);
    if (end == std::string::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

UniqueFd OpenDirectoryLong(const std::string& path) {
  if (path.empty()) return UniqueFd();
  if (path.size() <= fs::kLongestWholePath) return UniqueFd(fs::OpenFolder(path));
  UniqueFd fd(fs::OpenFolder(path[0] == '/' ? "/" : "."));
  std::string piece;
  // Opens the collected piece relative to the current descriptor and replaces it; an empty piece
  // leaves the descriptor as it is.
  auto flush = [&]() {
    if (piece.empty()) return true;
    fd.reset(fs::OpenFolderFollowingAt(fd.get(), piece));
    piece.clear();
    return fd.valid();
  };
  for (const std::string& part : Components(path)) {
    if (!fd) return UniqueFd();
    // Adding this name would pass the piece limit, so what is collected is opened first; a single
    // name longer than the limit still goes alone as one piece.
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
    // Following links, a short relative path is opened in one call and a long one through the
    // joined whole path.
    if (!fd || relative.empty()) return fd;
    return relative.size() <= fs::kLongestWholePath
               ? UniqueFd(fs::OpenFolderFollowingAt(fd.get(), relative))
               : OpenDirectoryLong(base + kPathDelim + relative);
  }
  // Without following, each name is opened by itself relative to the last; an empty relative path
  // returns the base's descriptor.
  for (const std::string& part : Components(relative)) {
    if (!fd) return fd;
    fd.reset(fs::OpenFolderAt(fd.get(), part));
  }
  return fd;
}

UniqueFd OpenParentLong(const std::string& path, std::string& leaf) {
  std::string p = path;
  while (p.size() > 1 && IsPathSeparator(p.back())) p.pop_back();
  const std::size_t slash = p.find_last_of(kSeparators);
  std::string parent;
  if (slash == std::string::npos) {
    leaf = p;
    parent = ".";
  } else {
    leaf = p.substr(slash + 1);
    // A parent at position 0 is the root itself: "/a" gives parent "/".
    parent = slash == 0 ? p.substr(0, 1) : p.substr(0, slash);
    // A drive letter alone ("C:") names the current folder on that drive, not its root.
    if (parent.back() == ':') parent += p[slash];
  }
  // "." and ".." name no entry of their parent, so there is nothing to open for them.
  if (leaf.empty() || leaf == "." || leaf == "..") return UniqueFd();
  return OpenDirectoryLong(parent);
}

bool StatLong(const std::string& path, fs::FileStat& st, bool noFollow) {
  if (path.empty()) return false;
  if (path.size() <= fs::kLongestWholePath)
    return (noFollow ? fs::StatPathNoFollow(path, &st) : fs::StatPath(path, &st)) == 0;
  std::string leaf;
  UniqueFd parent = OpenParentLong(path, leaf);
  // Past the limit the leaf is stat'ed relative to its opened parent; a parent that cannot be
  // opened gives false.
  return parent && (noFollow ? fs::StatAt(parent.get(), leaf, &st)
                             : fs::StatTargetAt(parent.get(), leaf, &st)) == 0;
}

bool IsDirectoryLong(const std::string& path) {
  fs::FileStat st;
  return StatLong(path, st, false) && S_ISDIR(st.st_mode);
}

}  // namespace vw
