#include "schedule/target_arrival.h"

#include <cerrno>
#include <set>
#include <sstream>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "util/paths.h"
#include "util/unique_fd.h"

namespace vw {
namespace {

// Both tables are a few kilobytes; a larger file is read no further.
constexpr std::size_t kMaxTableBytes = 1 << 20;

std::string ReadTable(const std::string& path) {
  UniqueFd fd(fs::OpenPathForReading(path));
  std::string text;
  if (!fd) return text;
  char buffer[16384];
  while (text.size() < kMaxTableBytes) {
    const ssize_t n = fs::Read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

// Both tables write a blank and a few other bytes in a path as a backslash and three octal
// digits ("\040").
std::string Unescape(std::string_view field) {
  std::string path;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
        field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
      path += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                (field[i + 3] - '0'));
      i += 3;
    } else {
      path += field[i];
    }
  }
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The `index`th blank-separated field of every line that is not a comment.
void AddField(const std::string& text, std::size_t index, std::set<std::string>& points) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string word;
    std::vector<std::string> fields;
    while (fields.size() <= index && words >> word) fields.push_back(word);
    if (fields.size() <= index || fields[0][0] == '#') continue;
    const std::string point = Unescape(fields[index]);
    if (point.size() > 1 && point[0] == '/') points.insert(point);
  }
}

bool SameDevice(const std::string& a, const std::string& b) {
  fs::FileStat sa, sb;
  return fs::StatPath(a, &sa) == 0 && fs::StatPath(b, &sb) == 0 && sa.st_dev == sb.st_dev;
}

}  // namespace

bool TargetArrived(const std::string& folder, const MountTables& tables) {
  fs::FileStat st;
  if (fs::StatPath(folder, &st) != 0) return errno != ENOENT;
  if (!S_ISDIR(st.st_mode)) return true;
  std::set<std::string> points;
  AddField(ReadTable(tables.fstab), 1, points);      // fs_file
  AddField(ReadTable(tables.mountinfo), 4, points);  // the mount point
  std::string path = AbsolutePathText(folder);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // Up to the root; a path without "/" (a Windows one) has no mount point on its way.
  for (std::string on = path; on.size() > 1;) {
    const std::size_t slash = on.rfind('/');
    if (slash == std::string::npos) break;
    const std::string parent = slash == 0 ? "/" : on.substr(0, slash);
    if (points.count(on) && SameDevice(on, parent)) return false;
    on = on.substr(0, slash);
  }
  return true;
}

}  // namespace vw
