#pragma once
// Windows failures told the POSIX way: the layer's callers choose on errno (EEXIST, ENOENT,
// ENOTDIR, ELOOP, EXDEV...), so each Win32 error and NTSTATUS is mapped to the errno a POSIX
// system gives for the same failure.

#include <windows.h>
#include <winternl.h>

namespace vw::platform {

int ErrnoFromWin32(DWORD error);
int ErrnoFromNtStatus(NTSTATUS status);

// Set errno from GetLastError() / from `status`; both return -1 for the caller to pass on.
int FailWithLastError();
int FailWithNtStatus(NTSTATUS status);

}  // namespace vw::platform
