// The recycle bin through the shell, which knows each volume's bin; silent, with no question
// (the windows ask first).
#include <windows.h>

#include <shellapi.h>  // after windows.h, which it needs

#include "util/trash.h"
#include "util/windows_path.h"

namespace vw {

bool MoveToRecycleBin(const std::string& path) {
  // The shell takes no "\\?\" prefix; a list of names ends with an empty one.
  std::wstring from = WideFromUtf8(path);
  for (wchar_t& c : from)
    if (c == L'/') c = L'\\';
  from.push_back(L'\0');
  SHFILEOPSTRUCTW operation{};
  operation.wFunc = FO_DELETE;
  operation.pFrom = from.c_str();
  operation.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
  return SHFileOperationW(&operation) == 0 && !operation.fAnyOperationsAborted;
}

}  // namespace vw
