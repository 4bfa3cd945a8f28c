// Physical paths on Windows: the longest existing leading part resolved by the file system
// (GetFinalPathNameByHandleW: links, junctions, 8.3 names and letter case), the rest appended.
#include <windows.h>

#include <vector>

#include "util/paths.h"
#include "util/physical_path.h"
#include "util/windows_path.h"

namespace vw {
namespace {

std::string WithoutLongPrefix(const std::wstring& path) {
  if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) return "\\\\" + Utf8FromWide(path.substr(8));
  if (path.rfind(L"\\\\?\\", 0) == 0) return Utf8FromWide(path.substr(4));
  return Utf8FromWide(path);
}

bool Resolve(const std::string& path, std::string& resolved) {
  // No access asked for: enough to name the file, whatever its access list grants.
  const UniqueHandle handle(CreateFileW(
      WindowsLongPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle.valid()) return false;
  std::wstring buffer(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 4; ++attempt) {
    const DWORD length = GetFinalPathNameByHandleW(
        handle.get(), buffer.data(), static_cast<DWORD>(buffer.size()), FILE_NAME_NORMALIZED);
    if (length == 0) return false;
    if (length < buffer.size()) {
      resolved = WithoutLongPrefix(buffer.substr(0, length));
      return true;
    }
    buffer.resize(length + 1);
  }
  return false;
}

// The length of the drive or share part that is never taken away: "C:\" or "\\server\share".
std::size_t RootLength(const std::string& path) {
  if (path.size() >= 3 && path[1] == ':') return 3;
  if (path.rfind("\\\\", 0) == 0) {
    const std::size_t server = path.find('\\', 2);
    if (server == std::string::npos) return path.size();
    const std::size_t share = path.find('\\', server + 1);
    return share == std::string::npos ? path.size() : share + 1;
  }
  return 0;
}

void Append(std::string& path, const std::string& name) {
  if (name.empty() || name == ".") return;
  if (name == "..") {
    const std::size_t slash = RemoveBackslash(path).rfind('\\');
    if (slash != std::string::npos && slash + 1 >= RootLength(path)) path.erase(slash + 1);
    return;
  }
  path = AddBackslash(path) + name;
}

// Case-insensitive as NTFS compares names (its upper-case table, not the user's locale).
bool SameText(const std::string& a, const std::string& b) {
  const std::wstring wa = WideFromUtf8(a), wb = WideFromUtf8(b);
  return CompareStringOrdinal(wa.c_str(), static_cast<int>(wa.size()), wb.c_str(),
                              static_cast<int>(wb.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

std::string PhysicalPath(const std::string& path) {
  std::string head = AbsolutePathText(path);
  for (char& c : head)
    if (c == '/') c = '\\';
  // The longest leading part that exists is resolved; the names after it are appended.
  std::vector<std::string> rest;
  std::string resolved;
  while (!Resolve(head, resolved)) {
    const std::size_t root = RootLength(head);
    std::string trimmed = RemoveBackslash(head);
    const std::size_t slash = trimmed.rfind('\\');
    if (slash == std::string::npos || trimmed.size() <= root) {
      resolved = head.substr(0, root);
      break;
    }
    rest.push_back(trimmed.substr(slash + 1));
    head = trimmed.substr(0, std::max(slash + 1, root));
  }
  for (auto name = rest.rbegin(); name != rest.rend(); ++name) Append(resolved, *name);
  return resolved;
}

bool PathWithin(const std::string& inner, const std::string& outer) {
  if (inner.size() < outer.size() || !SameText(inner.substr(0, outer.size()), outer)) return false;
  return inner.size() == outer.size() || outer.back() == '\\' || inner[outer.size()] == '\\';
}

}  // namespace vw
