#pragma once
// The name of the folder a source folder is mirrored into (also the archive's name), written
// out here on its own so the tests do not check the program against itself.

#include <cctype>
#include <string>

namespace vw::testing {

// The letters and digits of `path`, in order.
inline std::string MirrorNameOf(const std::string& path) {
  std::string name;
  for (char c : path)
    if (std::isalnum(static_cast<unsigned char>(c))) name += c;
  return name;
}

}  // namespace vw::testing
