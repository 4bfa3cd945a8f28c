#pragma once
// A folder made with mkdtemp (mode 0700) and removed with its content when the object goes,
// so downloads never sit under a fixed name in a shared folder.

#include <string>

#include "util/result.h"

namespace vw {

class PrivateTempFolder {
 public:
  // Creates `parent` + `prefix` + six random characters. Path() is "" when that failed.
  PrivateTempFolder(const std::string& parent, const std::string& prefix);
  ~PrivateTempFolder();
  PrivateTempFolder(const PrivateTempFolder&) = delete;
  PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;

  bool Valid() const { return !path_.empty(); }
  const std::string& Path() const { return path_; }  // with a trailing separator
  Status Remove();                                   // removes now; success when nothing is left

 private:
  std::string path_;
};

}  // namespace vw
