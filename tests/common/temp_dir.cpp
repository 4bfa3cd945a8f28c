#include "common/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

namespace vw::testing {

namespace {

// Paths are UTF-8 texts in the project, whatever the platform's own encoding of names.
fs::path ToPath(const std::string& text) {
  return fs::path(std::u8string(text.begin(), text.end()));
}

std::string FromPath(fs::path path) {
  const std::u8string text = path.make_preferred().u8string();
  return std::string(text.begin(), text.end());
}

#ifdef _WIN32
// A relative name given with "/" as the native path.
std::string Native(std::string name) {
  for (char& c : name)
    if (c == '/') c = '\\';
  return name;
}
#endif

}  // namespace

#ifdef _WIN32
TempDir::TempDir() {
  // No mkdtemp here: a random name, made only when it is new.
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate = fs::temp_directory_path() /
                               ("vwtest-" + std::to_string(random()) + std::to_string(random()));
    std::error_code ec;
    if (fs::create_directory(candidate, ec)) {
      path_ = FromPath(candidate);
      return;
    }
  }
  throw std::runtime_error("no new temporary folder");
}

std::string TempDir::operator/(const std::string& name) const {
  return path_ + "\\" + Native(name);
}
#else
TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "vwtest-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

std::string TempDir::operator/(const std::string& name) const {
  return path_ + "/" + name;
}
#endif

TempDir::~TempDir() {
  std::error_code ec;
  // Tests may leave folders without write or search permission; open them up first.
  for (auto it = fs::recursive_directory_iterator(
           ToPath(path_), fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_directory(ec) && !it->is_symlink(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
#ifdef _WIN32
    else  // a read-only file cannot be removed there
      fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, ec);
#endif
  }
  fs::permissions(ToPath(path_), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(ToPath(path_), ec);
}

std::string TempDir::WriteFile(const std::string& relative, const std::string& content) const {
  const fs::path p = ToPath(path_) / ToPath(relative);
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << content;
  return FromPath(p);
}

std::string TempDir::MakeDir(const std::string& relative) const {
  const fs::path p = ToPath(path_) / ToPath(relative);
  fs::create_directories(p);
  return FromPath(p);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(ToPath(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace vw::testing
