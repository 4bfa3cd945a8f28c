/*
 * Keeps the start-at-log-on entry as a REG_SZ value named after the display name under the current
 * user's Run key. Writing checks that the program file exists, expands it to a full path, wraps it
 * in double quotes through RunValueData and stores it; removing deletes the value; the existence
 * check queries it. RegistryKey owns each opened key and closes it on every return. Text passes
 * between UTF-8 and wide strings through win::Wide and win::Utf8.
 */
#include <windows.h>

#include "desktop/autostart.h"
#include "desktop/win_text.h"

namespace vw {
namespace {

// Closes an open registry key on every path.
class RegistryKey {
 public:
  RegistryKey() = default;
  ~RegistryKey() {
    if (key_ != nullptr) ::RegCloseKey(key_);
  }
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;
  HKEY* out() { return &key_; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

bool IsFile(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring FullPath(const std::wstring& path) {
  // With no buffer the call returns the size needed, including the terminating NUL.
  const DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  const DWORD length = ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  // The second call returns the length without the NUL; a result not below size means the buffer
  // was too small.
  if (length == 0 || length >= size) return path;
  full.resize(length);
  return full;
}

}  // namespace

std::string RunValueData(const std::string& programPath) {
  return "\"" + programPath + "\"";
}

bool WriteAutostartEntry(const std::string& displayName, const std::string& programFile) {
  const std::wstring program = win::Wide(programFile);
  if (program.empty() || !IsFile(program)) return false;
  RegistryKey key;
  // Creates the Run key when it is missing, asking only for the right to set values.
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        key.out(), nullptr) != ERROR_SUCCESS)
    return false;
  const std::wstring data = win::Wide(RunValueData(win::Utf8(FullPath(program))));
  // REG_SZ sizes are in bytes including the terminator: 10 characters of data take 22 bytes.
  const DWORD bytes = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));  // with its NUL
  return ::RegSetValueExW(key.get(), win::Wide(displayName).c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(data.c_str()), bytes) == ERROR_SUCCESS;
}

bool RemoveAutostartEntry(const std::string& displayName) {
  RegistryKey key;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_SET_VALUE, key.out()) != ERROR_SUCCESS)
    return false;
  // Deleting a value that does not exist fails, so false.
  return ::RegDeleteValueW(key.get(), win::Wide(displayName).c_str()) == ERROR_SUCCESS;
}

bool AutostartEntryExists(const std::string& displayName) {
  RegistryKey key;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_QUERY_VALUE, key.out()) != ERROR_SUCCESS)
    return false;
  // Null type and data pointers: only whether the value exists is asked.
  return ::RegQueryValueExW(key.get(), win::Wide(displayName).c_str(), nullptr, nullptr, nullptr,
                            nullptr) == ERROR_SUCCESS;
}

}  // namespace vw
