/*
 * Converts between UTF-8 and UTF-16 with the Win32 conversion functions, and builds the path form
 * that wide file calls take. WindowsLongPath returns device paths and short absolute paths as they
 * are. Any other path goes through FullPath, and it gets the "\\?\" or "\\?\UNC\" prefix only when
 * its full form is longer than kClassicLimit.
 */
#include "util/windows_path.h"

#include <windows.h>

#include <algorithm>

namespace vw {
namespace {

// CreateDirectoryW leaves room for an 8.3 file name below the folder.
constexpr std::size_t kClassicLimit = MAX_PATH - 12;

bool HasDevicePrefix(std::wstring_view path) {
  return path.size() >= 4 && path[0] == L'\\' && path[1] == L'\\' &&
         (path[2] == L'?' || path[2] == L'.') && path[3] == L'\\';
}

std::wstring FullPath(const std::wstring& path) {
  // The starting buffer leaves room for a current folder of up to MAX_PATH characters in front of
  // a relative path.
  std::wstring buffer(path.size() + MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 4; ++attempt) {
    const DWORD length =
        GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    // If GetFullPathNameW fails, the input is returned unchanged.
    if (length == 0) return path;
    // A result smaller than the buffer is the length without the terminator. Otherwise it is the
    // size needed with the terminator, so the buffer grows and the call is retried, at most four
    // times.
    if (length < buffer.size()) return buffer.substr(0, length);
    buffer.resize(length + 1);
  }
  return path;
}

}  // namespace

std::wstring WideFromUtf8(std::string_view text) {
  if (text.empty()) return {};
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  // A failed conversion reports 0, which gives an empty string.
  std::wstring wide(static_cast<std::size_t>(std::max(length, 0)), L'\0');
  if (length > 0)
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                        length);
  return wide;
}

std::string Utf8FromWide(std::wstring_view text) {
  if (text.empty()) return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(std::max(length, 0)), '\0');
  if (length > 0)
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(),
                        length, nullptr, nullptr);
  return narrow;
}

std::wstring WindowsLongPath(const std::string& utf8) {
  std::wstring path = WideFromUtf8(utf8);
  if (HasDevicePrefix(path)) return path;
  std::replace(path.begin(), path.end(), L'/', L'\\');
  // Absolute here means a drive path such as "C:\x" or a network path that begins with two
  // backslashes.
  const bool absolute = (path.size() >= 3 && path[1] == L':' && path[2] == L'\\') ||
                        (path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\');
  if (absolute && path.size() <= kClassicLimit) return path;
  // A relative path is long when the current folder makes it so.
  const std::wstring full = FullPath(path);
  if (HasDevicePrefix(full)) return full;
  // When the full form fits, the given path is kept if it fits too, so a short relative path stays
  // relative.
  if (full.size() <= kClassicLimit) return path.size() <= kClassicLimit ? path : full;
  // For example, \\server\share\x becomes \\?\UNC\server\share\x.
  if (full.size() > 2 && full[0] == L'\\' && full[1] == L'\\')
    return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

}  // namespace vw
