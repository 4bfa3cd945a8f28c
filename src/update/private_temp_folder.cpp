#include "update/private_temp_folder.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "util/paths.h"

namespace vw {

PrivateTempFolder::PrivateTempFolder(const std::string& parent, const std::string& prefix) {
  std::string pattern = AddBackslash(parent) + prefix + "XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) != nullptr) path_ = AddBackslash(buffer.data());
}

PrivateTempFolder::~PrivateTempFolder() {
  (void)Remove();  // the last try: a folder of ours that stays harms nobody, it is private
}

Status PrivateTempFolder::Remove() {
  if (path_.empty()) return {};
  std::error_code error;
  std::filesystem::remove_all(path_, error);
  if (error) return Error(error.value(), error.message());
  path_.clear();
  return {};
}

}  // namespace vw
