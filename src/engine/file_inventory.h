#pragma once
// The inventory of one tree: one record per file below a root folder, in the order the
// listing met them. Paths are kept relative to the root in one shared buffer, and a hash
// index answers "which record has this path" with the first match, in constant time.

#include <cstdint>
#include <ctime>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "util/datetime.h"

namespace vw {

// A file's time in milliseconds since 1970, held within some 126 million years either way:
// time stamps far outside (a file system allows ±292 billion years) would overflow, and two
// held times still differ by less than the largest count.
inline constexpr std::int64_t kFileTimeLimitMs = 4'000'000'000'000'000'000;
std::int64_t FileTimeMs(const struct timespec& time);

class FileInventory {
 public:
  static constexpr std::int64_t kUnreadableTime = std::numeric_limits<std::int64_t>::min();

  // The root's full name with a trailing separator; every record's path begins with it.
  const std::string& Root() const { return root_; }
  void SetRoot(std::string root) { root_ = std::move(root); }

  std::size_t Count() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }
  std::string_view RelativePath(std::size_t i) const {
    return std::string_view(paths_).substr(entries_[i].pathOffset, entries_[i].pathLength);
  }
  std::string Path(std::size_t i) const { return root_ + std::string(RelativePath(i)); }
  // Last-write time in milliseconds since 1970 (UTC), or kUnreadableTime.
  std::int64_t TimeMs(std::size_t i) const { return entries_[i].timeMs; }
  // The record's time field: a local day number, -1 when unreadable.
  DayNumber Time(std::size_t i) const;
  std::int64_t Size(std::size_t i) const { return entries_[i].size; }
  std::uint32_t Attributes(std::size_t i) const { return entries_[i].attributes; }
  // The record as text: "path|time|size|attributes|".
  std::string RecordText(std::size_t i) const;

  // False (nothing added) for a path longer than 65535 bytes or beyond 4 GiB of paths.
  bool Add(std::string_view relativePath, std::int64_t timeMs, std::int64_t size,
           std::uint32_t attributes);
  // Adds a record given as text; its path must begin with Root().
  void AddRecordText(std::string_view record);

  // Index of the first record with this relative path, or -1.
  long Find(std::string_view relativePath) const;

  // The folders listed (relative, ending in "/", "" for the root) with their owner and mode.
  struct Folder {
    std::string relative;
    std::uint32_t mode = 0;
    std::uint32_t uid = 0;
    std::uint32_t gid = 0;
  };
  const std::vector<Folder>& Folders() const { return folders_; }
  void AddFolder(Folder folder) { folders_.push_back(std::move(folder)); }

  // Folders (relative, ending in "/", "" for the root) whose listing failed.
  const std::vector<std::string>& FailedFolders() const { return failedFolders_; }
  void AddFailedFolder(std::string relativeFolder) {
    failedFolders_.push_back(std::move(relativeFolder));
  }
  // True when the relative path lies below a folder whose listing failed.
  bool BelowFailedFolder(std::string_view relativePath) const;

  void Clear();
  void BuildIndex() const;

 private:
  // 24 bytes a file: the path's place in the shared buffer, its length and the mode bits
  // share one word.
  struct Entry {
    std::uint64_t pathOffset : 32;
    std::uint64_t pathLength : 16;
    std::uint64_t attributes : 16;
    std::int64_t timeMs;
    std::int64_t size;
  };
  static_assert(sizeof(Entry) == 24);

  std::string root_;
  std::string paths_;
  std::vector<Entry> entries_;
  std::vector<std::string> failedFolders_;
  std::vector<Folder> folders_;
  mutable std::vector<std::uint32_t> slots_;  // record index + 1; 0 = empty
  mutable std::size_t indexed_ = 0;
};

}  // namespace vw
