#include "update/private_temp_folder.h"

#include <filesystem>
#include <system_error>

#include "platform/file_system.h"
#include "util/paths.h"

namespace vw {

PrivateTempFolder::PrivateTempFolder(const std::string& parent, const std::string& prefix) {
  std::string pattern = AddBackslash(parent) + prefix + "XXXXXX";
  if (fs::MakeTempFolder(pattern) == 0) path_ = AddBackslash(pattern);
}

PrivateTempFolder::~PrivateTempFolder() {
  (void)Remove();  // the last try: a folder of ours that stays harms nobody, it is private
}

bool PrivateTempFolder::Remove() {
  if (path_.empty()) return true;
  std::error_code error;
  std::filesystem::remove_all(path_, error);
  if (error) return false;
  path_.clear();
  return true;
}

}  // namespace vw
