// Windows form of the installer's folder: access lists instead of mode bits. The folder is
// made with a protected access list that lets only this user in, and the folders above it
// must not let anybody but this user, the system and the administrators rename or replace
// their entries or change their access lists.
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <memory>
#include <vector>

#include "platform/file_system.h"
#include "update/installer_folder.h"
#include "util/windows_path.h"

namespace vw {
namespace {

struct LocalFreer {
  void operator()(void* memory) const { ::LocalFree(memory); }
};
template <typename T>
using LocalMemory = std::unique_ptr<T, LocalFreer>;

std::wstring SidText(PSID sid) {
  wchar_t* text = nullptr;
  if (!::ConvertSidToStringSidW(sid, &text)) return {};
  const LocalMemory<wchar_t> freeText(text);
  return text;
}

// The current user's SID as text ("S-1-5-21-..."); "" when it cannot be read.
std::wstring CurrentUserSid() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  const UniqueHandle owned(token);
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<char> buffer(size);
  if (size == 0 || !::GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) return {};
  return SidText(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid);
}

// Who may hold a folder on the way to the installer: this user, the system, the
// administrators, the installer service, and the owner (which must be one of those).
bool Trusted(const std::wstring& sid, const std::wstring& user) {
  return sid == user || sid == L"S-1-5-18" || sid == L"S-1-5-32-544" || sid == L"S-1-3-4" ||
         sid == L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
}

// A folder opened as itself (a junction or link at its name is not followed).
UniqueHandle OpenFolderItself(const std::string& path, DWORD access) {
  return UniqueHandle(::CreateFileW(
      WindowsLongPath(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

bool IsPlainFolder(HANDLE folder) {
  BY_HANDLE_FILE_INFORMATION info{};
  return ::GetFileInformationByHandle(folder, &info) &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

// Whether anybody untrusted owns `folder` or may rename, remove or replace what is in it, or
// change who may.
bool OthersCanChange(const std::string& folder, const std::wstring& user) {
  const UniqueHandle handle = OpenFolderItself(folder, READ_CONTROL);
  if (!handle.valid()) return true;
  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetSecurityInfo(handle.get(), SE_FILE_OBJECT,
                        OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                        &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
    return true;
  const LocalMemory<void> freeDescriptor(descriptor);
  if (!owner || !Trusted(SidText(owner), user)) return true;
  if (!dacl) return true;  // no access list: everybody may do everything
  constexpr ACCESS_MASK kChanging =
      DELETE | WRITE_DAC | WRITE_OWNER | FILE_DELETE_CHILD | GENERIC_ALL;
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* entry = nullptr;
    if (!::GetAce(dacl, i, &entry)) return true;
    const auto* header = static_cast<const ACE_HEADER*>(entry);
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;  // denials take nothing away
    if ((header->AceFlags & INHERIT_ONLY_ACE) != 0) continue;  // for what is below only
    const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
    if ((allowed->Mask & kChanging) == 0) continue;
    if (!Trusted(SidText(const_cast<DWORD*>(&allowed->SidStart)), user)) return true;
  }
  return false;
}

}  // namespace

bool OnlyOwnerCanChange(const std::string& folder) {
  const std::wstring user = CurrentUserSid();
  std::string path;
  if (user.empty() || fs::RealPath(folder, path) != 0) return false;
  for (;;) {
    if (OthersCanChange(path, user)) return false;
    // Up to the drive's root ("C:\") or the share's ("\\server\share\").
    while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.pop_back();
    const std::size_t slash = path.find_last_of("\\/");
    if (slash == std::string::npos) return true;
    const std::string parent = path.substr(0, slash + 1);
    if (parent.size() <= 2 || parent == path) return true;
    path = parent;
  }
}

Status MakePrivateFolder(const std::string& folder) {
  const std::wstring user = CurrentUserSid();
  if (user.empty()) return Error("the current user is unknown");
  // Full control for this user alone, passed on to everything below; nothing inherited.
  const std::wstring sddl = L"D:P(A;OICI;FA;;;" + user + L")";
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                              &descriptor, nullptr))
    return Error("cannot make the folder's access list");
  const LocalMemory<void> freeDescriptor(descriptor);
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  if (!::CreateDirectoryW(WindowsLongPath(folder).c_str(), &attributes) &&
      ::GetLastError() != ERROR_ALREADY_EXISTS)
    return Error("cannot create the folder");
  // A folder that was there already: ours, a folder itself, and made private now.
  const UniqueHandle handle = OpenFolderItself(folder, READ_CONTROL | WRITE_DAC);
  if (!handle.valid() || !IsPlainFolder(handle.get())) return Error("not a folder of its own");
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR current = nullptr;
  if (::GetSecurityInfo(handle.get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                        nullptr, nullptr, &current) != ERROR_SUCCESS)
    return Error("its owner cannot be read");
  const LocalMemory<void> freeCurrent(current);
  const std::wstring ownerSid = owner ? SidText(owner) : std::wstring();
  // An administrator's new folders may belong to the administrators, who could take any
  // folder anyway.
  if (ownerSid != user && ownerSid != L"S-1-5-32-544") return Error("owned by another user");
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL dacl = nullptr;
  if (!::GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) ||
      ::SetSecurityInfo(handle.get(), SE_FILE_OBJECT,
                        DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                        nullptr, dacl, nullptr) != ERROR_SUCCESS)
    return Error("cannot make the folder private");
  return {};
}

}  // namespace vw
