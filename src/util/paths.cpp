#include "util/paths.h"

#include "util/utf8.h"

namespace vw {

namespace {

// The position of the last separator, or npos; on Windows "/" and a drive's ":" end a folder
// name too.
std::size_t LastSeparator(const std::string& path) {
#ifdef _WIN32
  return path.find_last_of("\\/:");
#else
  return path.rfind(kPathDelim);
#endif
}

}  // namespace

// --- Path texts ---

std::string AddBackslash(const std::string& path) {
  if (path.empty() || path.back() == kPathDelim) return path;
  return path + kPathDelim;
}

std::string RemoveBackslash(const std::string& path) {
  if (!path.empty() && path.back() == kPathDelim) return path.substr(0, path.size() - 1);
  return path;
}

std::string RemovePathPrefix(const std::string& text, const std::string& prefix) {
  const std::u32string t = utf8::Decode(text);
  const std::u32string p = utf8::Decode(prefix);
  if (t.size() < p.size()) return text;
  for (std::size_t i = 0; i < p.size(); ++i)
    if (utf8::LowerNordic(t[i]) != utf8::LowerNordic(p[i])) return text;
  return utf8::Encode(std::u32string_view(t).substr(p.size()));
}

std::string ReplaceExtension(const std::string& fileName, const std::string& extension) {
  // Only a dot in the last path element starts an extension.
  const std::size_t slash = LastSeparator(fileName);
  const std::size_t dot = fileName.rfind('.');
  std::string result = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                           ? fileName.substr(0, dot)
                           : fileName;
  if (!extension.empty()) result += extension.front() == '.' ? extension : "." + extension;
  return result;
}

std::string ExtractFileName(const std::string& path) {
  const std::size_t slash = LastSeparator(path);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ExtractFilePath(const std::string& path) {
  const std::size_t slash = LastSeparator(path);
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string DataFolderPath(const std::string& programFile, const std::string& subfolder,
                           bool perUser, bool create) {
  std::string folder = DataHomeFolder(perUser);
  if (folder.empty()) return {};
  if (!subfolder.empty()) folder = AddBackslash(folder) + subfolder;
  if (!programFile.empty())
    folder = AddBackslash(folder) + ReplaceExtension(ExtractFileName(programFile), "");
  folder = AddBackslash(folder);
  // A folder that cannot be made shows when the caller first uses it, with its own message.
  if (create && !IsDirectory(folder)) (void)ForceDirectoriesLong(folder);
  return folder;
}

}  // namespace vw
