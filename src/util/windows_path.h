#pragma once
// Windows only: UTF-8 inside, UTF-16 at the system's boundary, the long-path form the file
// interfaces need for paths beyond MAX_PATH, and handles that close themselves.

#include <windows.h>

#include <string>
#include <string_view>

namespace vw {

// A handle closed when it goes out of scope; INVALID_HANDLE_VALUE and null hold nothing.
class UniqueHandle {
 public:
  explicit UniqueHandle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  ~UniqueHandle() {
    if (valid()) CloseHandle(handle_);
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

// The path for a wide file call ("W" function): "/" taken as "\", and a path longer than the
// tightest classic limit (that of CreateDirectoryW, MAX_PATH - 12) made absolute, its "." and
// ".." names resolved by text (GetFullPathNameW) and put behind "\\?\" (a drive path) or
// "\\?\UNC\" (a network path). A path that has a "\\?\" or "\\.\" prefix is passed as given.
std::wstring WindowsLongPath(const std::string& utf8);

}  // namespace vw
