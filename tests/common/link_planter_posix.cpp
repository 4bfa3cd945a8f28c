/*
 * Plants symbolic links with symlink, which stores the target text as given, so PlantText does
 * what Plant does. Each link made is recorded for RemoveAll.
 */
#include <unistd.h>

#include <cstdio>

#include "common/file_tools.h"

namespace vw::testing {

bool LinkPlanter::Plant(const std::string& to, const std::string& at) {
  if (symlink(to.c_str(), at.c_str()) != 0) return false;
  planted_.push_back(at);
  return true;
}

bool LinkPlanter::PlantText(const std::string& text, const std::string& at) {
  return Plant(text, at);
}

void LinkPlanter::RemoveAll() {
  for (const std::string& link : planted_) std::remove(link.c_str());
  planted_.clear();
}

}  // namespace vw::testing
