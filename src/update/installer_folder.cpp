/*
 * Checks and prepares the installer's folder with POSIX calls. OnlyOwnerCanChange walks from the
 * folder's real path up to "/". MakePrivateFolder creates or reuses the folder, checks it through
 * an open descriptor and sets mode 0700.
 */
#include "update/installer_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "util/unique_fd.h"

namespace vw {

bool OnlyOwnerCanChange(const std::string& folder) {
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(folder.c_str(), nullptr), &std::free);
  if (!real) return false;
  std::string path = real.get();
  const uid_t user = ::geteuid();
  const gid_t group = ::getegid();
  for (;;) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    if (info.st_uid != user && info.st_uid != 0) return false;
    const bool sticky = (info.st_mode & S_ISVTX) != 0;
    if (!sticky && (info.st_mode & S_IWOTH) != 0) return false;
    if (!sticky && (info.st_mode & S_IWGRP) != 0 && info.st_gid != group) return false;
    if (path == "/") return true;
    const std::size_t slash = path.find_last_of('/');
    // Example: "/home/u/data" is checked, then "/home/u", "/home", and finally "/", where slash is
    // 0.
    path = slash == 0 ? "/" : path.substr(0, slash);
  }
}

Status MakePrivateFolder(const std::string& folder) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return Error(std::strerror(errno));
  // O_NOFOLLOW and O_DIRECTORY make the open fail on a link or a non-folder at the name, and fstat
  // then reads the object actually opened.
  UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat info {};
  if (!fd.valid() || ::fstat(fd.get(), &info) != 0) return Error(std::strerror(errno));
  if (info.st_uid != ::geteuid()) return Error("owned by another user");
  if ((info.st_mode & 07777) == 0700 || ::fchmod(fd.get(), 0700) == 0) return {};
  return Error(std::strerror(errno));
}

}  // namespace vw
