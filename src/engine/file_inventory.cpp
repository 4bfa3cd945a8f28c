#include "engine/file_inventory.h"

#include <functional>

#include "engine/file_record.h"

namespace vw {
namespace {

std::size_t HashPath(std::string_view path) {
  return std::hash<std::string_view>{}(path);
}

}  // namespace

std::int64_t FileTimeMs(const struct timespec& time) {
  constexpr std::int64_t kLimitSeconds = kFileTimeLimitMs / 1000;
  const std::int64_t seconds = time.tv_sec;
  if (seconds >= kLimitSeconds) return kFileTimeLimitMs;
  if (seconds <= -kLimitSeconds) return -kFileTimeLimitMs;
  return seconds * 1000 + time.tv_nsec / 1000000;
}

DayNumber FileInventory::Time(std::size_t i) const {
  std::int64_t ms = entries_[i].timeMs;
  if (ms == kUnreadableTime) return -1;
  std::int64_t seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
  struct timespec ts;
  ts.tv_sec = static_cast<time_t>(seconds);
  ts.tv_nsec = static_cast<long>((ms - seconds * 1000) * 1000000);
  return FileTimeToDayNumber(ts);
}

std::string FileInventory::RecordText(std::size_t i) const {
  return FormatRecord(Path(i), Time(i), Size(i), Attributes(i));
}

bool FileInventory::Add(std::string_view relativePath, std::int64_t timeMs, std::int64_t size,
                        std::uint32_t attributes) {
  if (relativePath.size() > 0xFFFF || paths_.size() + relativePath.size() > 0xFFFFFFFFu)
    return false;
  Entry e{};
  e.pathOffset = paths_.size();
  e.pathLength = relativePath.size();
  e.timeMs = timeMs;
  e.size = size;
  e.attributes = attributes & 0xFFFF;  // st_mode: file type and permission bits
  paths_.append(relativePath);
  entries_.push_back(e);
  return true;
}

void FileInventory::AddRecordText(std::string_view record) {
  std::string path = RecordPath(record);
  std::string_view relative(path);
  if (relative.substr(0, root_.size()) == root_) relative.remove_prefix(root_.size());
  DayNumber time = RecordTime(record);
  std::int64_t ms = kUnreadableTime;
  struct timespec ts;
  if (time > -1 && DayNumberToFileTime(time, ts)) ms = FileTimeMs(ts);
  Add(relative, ms, RecordSize(record), 0);
}

void FileInventory::BuildIndex() const {
  // At most three quarters full: short probe runs at 4 to 8 bytes a file.
  std::size_t capacity = 16;
  while (capacity * 3 < entries_.size() * 4) capacity *= 2;
  slots_.assign(capacity, 0);
  const std::size_t mask = capacity - 1;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    std::string_view path = RelativePath(i);
    for (std::size_t s = HashPath(path) & mask;; s = (s + 1) & mask) {
      if (slots_[s] == 0) {
        slots_[s] = static_cast<std::uint32_t>(i + 1);
        break;
      }
      if (RelativePath(slots_[s] - 1) == path) break;  // keep the first record
    }
  }
  indexed_ = entries_.size();
}

long FileInventory::Find(std::string_view relativePath) const {
  if (entries_.empty()) return -1;
  if (indexed_ != entries_.size() || slots_.empty()) BuildIndex();
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t s = HashPath(relativePath) & mask;; s = (s + 1) & mask) {
    std::uint32_t slot = slots_[s];
    if (slot == 0) return -1;
    if (RelativePath(slot - 1) == relativePath) return static_cast<long>(slot - 1);
  }
}

bool FileInventory::BelowFailedFolder(std::string_view relativePath) const {
  for (const std::string& folder : failedFolders_)
    if (relativePath.substr(0, folder.size()) == folder) return true;
  return false;
}

void FileInventory::Clear() {
  paths_.clear();
  entries_.clear();
  failedFolders_.clear();
  folders_.clear();
  slots_.clear();
  indexed_ = 0;
}

}  // namespace vw
