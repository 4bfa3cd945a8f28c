/*
 * Helpers that shape and read a test's tree through the program's fs layer. They cover status
 * without following links, file times, permission bits set relative to an opened parent folder,
 * and link texts. The link planter also removes its links when it is destroyed.
 */
#include "common/file_tools.h"

#include "util/unique_fd.h"

namespace vw::testing {

namespace {

// `path` split at its last separator ("/" or the native one).
void SplitLast(const std::string& path, std::string& folder, std::string& name) {
  const std::size_t at = path.find_last_of(kSeparator == '/' ? "/" : "/\\");
  // "a/b.txt" gives folder "a" and name "b.txt", while a bare "b.txt" gives folder "." and the
  // whole text as its name.
  folder = at == std::string::npos ? "." : path.substr(0, at);
  name = at == std::string::npos ? path : path.substr(at + 1);
}

}  // namespace

std::string Native(std::string path) {
  for (char& c : path)
    if (c == '/') c = kSeparator;
  return path;
}

fs::FileStat StatOf(const std::string& path) {
  fs::FileStat st{};
  // On failure the result is reset to all zero, which is how a missing entry reads.
  if (fs::StatPathNoFollow(path, &st) != 0) st = fs::FileStat{};
  return st;
}

bool Exists(const std::string& path) {
  fs::FileStat st{};
  return fs::StatPathNoFollow(path, &st) == 0;
}

bool SetMtime(const std::string& path, std::time_t seconds, long nanoseconds) {
  const struct timespec time { seconds, nanoseconds };
  return fs::SetPathTimes(path, time, time) == 0;
}

bool SetModeOf(const std::string& path, fs::FileMode mode) {
  std::string folder, name;
  SplitLast(path, folder, name);
  UniqueFd parent(fs::OpenFolder(folder));
  return parent.valid() && fs::SetModeAt(parent.get(), name, mode) == 0;
}

std::string LinkTextOf(const std::string& path) {
  std::string text;
  if (fs::ReadLinkAt(fs::kWorkingFolder, path, text) != 0) return "";
  return text;
}

LinkPlanter::~LinkPlanter() {
  RemoveAll();
}

}  // namespace vw::testing
