#include "engine/local_time_drive.h"

#include "platform/file_system.h"

namespace vw {
namespace {

// From the kernel's magic.h; older headers lack the exFAT one.
constexpr long kMsdosSuperMagic = 0x4d44;  // msdos and vfat
constexpr long kExfatSuperMagic = 0x2011BAB0;

}  // namespace

bool IsLocalTimeFileSystem(long fileSystemType) {
  return fileSystemType == kMsdosSuperMagic || fileSystemType == kExfatSuperMagic;
}

bool StoresLocalTimes(const std::string& folder) {
  long type = 0;
  return fs::FileSystemType(folder, &type) == 0 && IsLocalTimeFileSystem(type);
}

}  // namespace vw
