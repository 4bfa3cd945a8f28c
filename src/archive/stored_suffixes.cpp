/*
 * Decides from a file name's final extension whether the file kind is stored as it is, by matching
 * the lowercased extension against a fixed table.
 */
#include "archive/stored_suffixes.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace vw {
namespace {

constexpr std::array<std::string_view, 25> kStoredSuffixes = {
    "gif", "png", "z",    "zip", "zoo", "arc",  "lzh", "arj", "taz", "tgz", "lha",    "rar", "ace",
    "cab", "gz",  "gzip", "jar", "jpg", "jpeg", "7zp", "mp3", "wmv", "wma", "dvr-ms", "avi"};

// Only A–Z are folded; other bytes, non-ASCII ones included, are compared unchanged.
char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool IsStoredSuffix(const std::string& fileName) {
  std::string_view name = fileName;
  // Only "/" separates folders, so in "dir.v2/readme" the dot is not an extension.
  if (std::size_t slash = name.rfind('/'); slash != std::string_view::npos)
    name.remove_prefix(slash + 1);
  std::size_t dot = name.rfind('.');
  // A trailing "." gives an empty extension, which matches nothing.
  if (dot == std::string_view::npos) return false;
  std::string extension;
  for (char c : name.substr(dot + 1)) extension += LowerAscii(c);
  return std::find(kStoredSuffixes.begin(), kStoredSuffixes.end(), extension) !=
         kStoredSuffixes.end();
}

}  // namespace vw
