#pragma once
// A private temporary folder for one test, removed with everything in it afterwards.

#include <string>

namespace vw::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }  // ends without a separator
  // path() and `name` joined by the native separator ("/" in `name` is taken as one).
  std::string operator/(const std::string& name) const;

  // Writes `content` to path()/relative, creating the folders on the way.
  std::string WriteFile(const std::string& relative, const std::string& content) const;
  std::string MakeDir(const std::string& relative) const;

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);

}  // namespace vw::testing
