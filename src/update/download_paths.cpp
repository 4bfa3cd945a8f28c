/*
 * Turns a server's file name into a local path under a target folder. Names split at the last "/",
 * "\" or ":". StaysInFolder refuses names that would climb out or name no file. DownloadTargetPath
 * keeps only the leaf, or converts separators and joins through CombinePaths, which writes a
 * repeated folder tail once.
 */
#include "update/download_paths.h"

#include <algorithm>

#include "util/paths.h"
#include "util/text.h"

namespace vw {
namespace {

std::size_t LastSeparator(const std::string& path) {
  return path.find_last_of("/\\:");
}

}  // namespace

std::string FileNamePart(const std::string& name) {
  const std::size_t at = LastSeparator(name);
  return at == std::string::npos ? name : name.substr(at + 1);
}

std::string FolderPart(const std::string& path) {
  const std::size_t at = LastSeparator(path);
  return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

bool StaysInFolder(const std::string& fileName, bool doNotCombinePaths) {
  const std::string leaf = FileNamePart(fileName);
  if (leaf.empty() || leaf == "." || leaf == "..") return false;
  if (doNotCombinePaths) return true;
  std::size_t start = 0;
  for (;;) {
    // Each part between separators is compared whole, so "a/../b" fails at its ".." step while
    // "a..b" passes.
    const std::size_t end = fileName.find_first_of("/\\:", start);
    if (fileName.compare(start, end == std::string::npos ? std::string::npos : end - start, "..") ==
        0)
      return false;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

std::string CombinePaths(const std::string& folder, const std::string& fileName) {
  const std::u32string dir = Utf8ToU32(LowerNordic(folder));
  const std::u32string name = Utf8ToU32(LowerNordic(fileName));
  // k counts from 1 as in "the tail of the folder from its k-th character".
  for (std::size_t k = 1; k < name.size(); ++k) {
    // Example: folder "/d/dl/" and name "dl/ab" give tail "dl/" at k=4, which the name starts
    // with, so the result is "/d/" plus "dl/ab". At k=1 the tail is the whole folder.
    const std::u32string tail = k - 1 < dir.size() ? dir.substr(k - 1) : std::u32string();
    if (name.compare(0, tail.size(), tail) == 0) return Utf8Substr(folder, 0, k - 1) + fileName;
  }
  return folder + fileName;
}

std::string DownloadTargetPath(const std::string& toPath, const std::string& fileName,
                               bool doNotCombinePaths) {
  const std::string folder = AddBackslash(toPath);
  if (doNotCombinePaths) return folder + FileNamePart(fileName);
  // The server's names part their folders with "/"; the local path takes the native separator
  // (and so finds a folder the name repeats).
  std::string name = fileName;
  std::replace(name.begin(), name.end(), '/', kPathDelim);
  return CombinePaths(folder, name);
}

}  // namespace vw
