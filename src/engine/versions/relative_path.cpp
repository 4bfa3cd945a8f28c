/*
 * Turns a path the user gives into checked names, and joins names back into text for reaching
 * entries below the backup and below a destination.
 */
#include "engine/versions/relative_path.h"

#include "util/paths.h"

namespace vw {
namespace {

bool IsAbsolute(const std::string& text) {
  // On Windows a second character ':' also counts as absolute, as in "C:...".
  if (!text.empty() && IsPathSeparator(text[0])) return true;
  return kPathDelim == '\\' && text.size() >= 2 && text[1] == ':';  // "C:..."
}

}  // namespace

Result<std::vector<std::string>> SplitRelativePath(const std::string& text) {
  if (IsAbsolute(text))
    return Error("the path " + text + " is absolute; name it relative to the backup");
  std::vector<std::string> names;
  std::size_t start = 0;
  // The bound includes text.size(), so the name after the last separator is read too; an empty
  // text gives one empty name, which is dropped, so it yields no names.
  while (start <= text.size()) {
    std::size_t end = start;
    while (end < text.size() && !IsPathSeparator(text[end])) ++end;
    std::string name = text.substr(start, end - start);
    if (name == "..") return Error("the path " + text + " climbs out of the backup with \"..\"");
    if (!name.empty() && name != ".") names.push_back(std::move(name));
    start = end + 1;
  }
  return names;
}

std::string JoinNames(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : "/") + name;
  return text;
}

std::string PathBelow(const std::string& base, const std::vector<std::string>& names) {
  // Trailing separators are trimmed but a lone root separator stays: "dir//" with {"a"} gives
  // "dir/a", and "/" with {"a"} gives "/a".
  std::string path = base;
  while (path.size() > 1 && IsPathSeparator(path.back())) path.pop_back();
  for (const std::string& name : names) {
    if (path.empty() || !IsPathSeparator(path.back())) path += kPathDelim;
    path += name;
  }
  return path;
}

}  // namespace vw
