/*
 * Translates Windows failure codes into errno values so that callers can branch on POSIX meanings.
 * ErrnoFromWin32 groups Win32 errors by the errno a POSIX system reports for the same failure and
 * falls back to EIO for any code it does not list. ErrnoFromNtStatus first handles the NT statuses
 * whose Win32 translation would blur that meaning, and passes the rest through
 * RtlNtStatusToDosError into ErrnoFromWin32. The two Fail helpers store the result in errno and
 * return -1 for the caller to pass on.
 */
#include "platform/windows_errors.h"

#include <cerrno>

namespace vw::platform {

int ErrnoFromWin32(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_NO_MORE_FILES:
    case ERROR_DELETE_PENDING:
      return ENOENT;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_ACCESS_DENIED:
    case ERROR_CANNOT_MAKE:
    case ERROR_CANT_ACCESS_FILE:
    case ERROR_NETWORK_ACCESS_DENIED:
      return EACCES;
    case ERROR_PRIVILEGE_NOT_HELD:
      return EPERM;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_NO_SYSTEM_RESOURCES:
      return ENOMEM;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_SHARING_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
    case ERROR_BUSY:
      return EBUSY;
    case ERROR_LOCK_VIOLATION:
    case ERROR_LOCK_FAILED:
      return EWOULDBLOCK;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
    case 1295:  // ERROR_DISK_QUOTA_EXCEEDED
      return ENOSPC;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
      return EOPNOTSUPP;
    case ERROR_CALL_NOT_IMPLEMENTED:
      return ENOSYS;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_INVALID_PARAMETER:
    case ERROR_INVALID_NAME:
    case ERROR_NOT_A_REPARSE_POINT:
      return EINVAL;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW:
      return ENAMETOOLONG;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_CANT_RESOLVE_FILENAME:
    case 681:  // ERROR_STOPPED_ON_SYMLINK
      return ELOOP;
    case ERROR_OPERATION_ABORTED:
      return EINTR;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return EPIPE;
    case ERROR_HANDLE_EOF:
      // End of file has no POSIX error, so this returns 0 and leaves the choice to the caller.
      return 0;
    default:
      return EIO;
  }
}

int ErrnoFromNtStatus(NTSTATUS status) {
  // The ones whose Win32 error would lose the POSIX meaning.
  switch (static_cast<ULONG>(status)) {
    // The switch casts to ULONG because these case labels are unsigned hex constants that a signed
    // NTSTATUS cannot hold as positive values.
    case 0xC0000103:  // STATUS_NOT_A_DIRECTORY
      return ENOTDIR;
    case 0xC00000BA:  // STATUS_FILE_IS_A_DIRECTORY
      return EISDIR;
    case 0xC0000035:  // STATUS_OBJECT_NAME_COLLISION
      return EEXIST;
    case 0xC0000034:  // STATUS_OBJECT_NAME_NOT_FOUND
    case 0xC000003A:  // STATUS_OBJECT_PATH_NOT_FOUND
    case 0xC0000056:  // STATUS_DELETE_PENDING
      return ENOENT;
    case 0xC0000033:  // STATUS_OBJECT_NAME_INVALID
    case 0xC000003B:  // STATUS_OBJECT_PATH_SYNTAX_BAD
      return EINVAL;
    case 0xC0000101:  // STATUS_DIRECTORY_NOT_EMPTY
      return ENOTEMPTY;
    case 0xC00000D4:  // STATUS_NOT_SAME_DEVICE
      return EXDEV;
    case 0xC0000121:  // STATUS_CANNOT_DELETE (read-only)
      return EACCES;
    case 0xC0000002:  // STATUS_NOT_IMPLEMENTED
    case 0xC0000003:  // STATUS_INVALID_INFO_CLASS
      return ENOSYS;
    case 0xC00000BB:  // STATUS_NOT_SUPPORTED
      return EOPNOTSUPP;
    case 0xC0000106:  // STATUS_NAME_TOO_LONG
      return ENAMETOOLONG;
    case 0xC0000280:  // STATUS_REPARSE_POINT_NOT_RESOLVED
    case 0x8000002D:  // STATUS_STOPPED_ON_SYMLINK
      return ELOOP;
    default:
      // Every other status goes through the Win32 table above; codes missing from both tables end
      // as EIO.
      return ErrnoFromWin32(RtlNtStatusToDosError(status));
  }
}

int FailWithLastError() {
  const int error = ErrnoFromWin32(GetLastError());
  // The 0 that ERROR_HANDLE_EOF maps to is replaced here, so a -1 return never comes with an errno
  // of 0.
  errno = error != 0 ? error : EIO;
  return -1;
}

int FailWithNtStatus(NTSTATUS status) {
  const int error = ErrnoFromNtStatus(status);
  errno = error != 0 ? error : EIO;
  return -1;
}

}  // namespace vw::platform
