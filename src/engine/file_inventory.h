#pragma once
// The inventory of one tree: one record per file below a root folder, in the order the
// listing met them. A tree of a million files is held in some 35 bytes a file: every name
// is stored once in an arena of names, a record knows its folder (runs of records share
// one) instead of its whole path, and its size, time and mode are packed into 16 bytes.
// Folders are records of their own (parent, name, and the owner and mode the listing saw),
// found through a hash index. "Which record has this path" is answered with the first match
// from the records of its folder, sorted by name: a pass that asks folder after folder reads
// the index where it has just read.

#include <cstdint>
#include <ctime>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/hash_slots.h"
#include "util/datetime.h"

namespace vw {

// A file's time in milliseconds since 1970, held within some 126 million years either way:
// time stamps far outside (a file system allows ±292 billion years) would overflow, and two
// held times still differ by less than the largest count.
inline constexpr std::int64_t kFileTimeLimitMs = 4'000'000'000'000'000'000;
std::int64_t FileTimeMs(const struct timespec& time);
// Such a time as a local day number; -1 for FileInventory::kUnreadableTime.
DayNumber FileTimeMsToDayNumber(std::int64_t timeMs);

class FileInventory {
 public:
  static constexpr std::int64_t kUnreadableTime = std::numeric_limits<std::int64_t>::min();
  using FolderId = std::uint32_t;
  static constexpr FolderId kRootFolder = 0;

  FileInventory();
  FileInventory(const FileInventory&) = delete;
  FileInventory& operator=(const FileInventory&) = delete;

  // The root's full name with a trailing separator; every record's path begins with it.
  const std::string& Root() const { return root_; }
  void SetRoot(std::string root) { root_ = std::move(root); }

  std::size_t Count() const { return count_; }
  bool Empty() const { return count_ == 0; }
  // The record's path below the root: its folder's path and its name.
  std::string RelativePath(std::size_t i) const;
  void AppendRelativePath(std::size_t i, std::string& out) const;
  // True for a record whose relative path is empty (a record of the root itself).
  bool HasEmptyPath(std::size_t i) const { return Name(i).empty() && FolderOf(i) == kRootFolder; }
  std::string Path(std::size_t i) const { return root_ + RelativePath(i); }
  std::string_view Name(std::size_t i) const { return NameAt(At(i).name); }
  FolderId FolderOf(std::size_t i) const;
  // Last-write time in milliseconds since 1970 (UTC), or kUnreadableTime.
  std::int64_t TimeMs(std::size_t i) const {
    const Record& r = At(i);
    const std::uint64_t bits = (std::uint64_t{r.timeHigh} << 32) | r.timeLow;
    if (bits == kWideTime) return Wide(wideTimes_, i);
    return static_cast<std::int64_t>(bits << 16) >> 16;  // 48 bits, sign extended
  }
  // The record's time field: a local day number, -1 when unreadable.
  DayNumber Time(std::size_t i) const;
  std::int64_t Size(std::size_t i) const {
    const Record& r = At(i);
    return r.size != kWideSize ? r.size : Wide(wideSizes_, i);
  }
  std::uint32_t Attributes(std::size_t i) const { return At(i).mode; }
  // The record as text: "path|time|size|attributes|".
  std::string RecordText(std::size_t i) const;

  // False (nothing added) for a relative path longer than 65535 bytes or when the inventory
  // is full (4 GiB of names, 4 billion records).
  [[nodiscard]] bool Add(FolderId folder, std::string_view name, std::int64_t timeMs,
                         std::int64_t size, std::uint32_t attributes);
  // The same for a path below the root; its folders are added as needed.
  [[nodiscard]] bool Add(std::string_view relativePath, std::int64_t timeMs, std::int64_t size,
                         std::uint32_t attributes);
  // Adds a record given as text; its path must begin with Root(). False as Add.
  [[nodiscard]] bool AddRecordText(std::string_view record);

  // Index of the first record with this relative path.
  std::optional<std::size_t> Find(std::string_view relativePath) const;
  // Index of the first record with this name in this folder.
  std::optional<std::size_t> FindIn(FolderId folder, std::string_view name) const;

  // The folders: kRootFolder is the root, the others are added below it, each once.
  struct FolderStat {
    std::uint32_t mode = 0;
    std::uint32_t uid = 0;
    std::uint32_t gid = 0;
  };
  std::size_t FolderCount() const { return folders_.size(); }
  // The folder's path below the root, ending in "/" ("" for the root).
  std::string FolderPath(FolderId folder) const;
  void AppendFolderPath(FolderId folder, std::string& out) const;
  // The owner and mode the listing saw, or nullptr for a folder the listing did not enter.
  const FolderStat* ListedStat(FolderId folder) const {
    return folders_[folder].listed ? &folders_[folder].stat : nullptr;
  }
  // The folder `name` below `parent`, added when new; nothing when the inventory is full.
  std::optional<FolderId> AddFolder(FolderId parent, std::string_view name);
  void SetListed(FolderId folder, const FolderStat& stat);
  // The folder with this relative path ("a/b/", "" for the root).
  std::optional<FolderId> FindFolder(std::string_view relativeFolder) const;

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
  // 16 bytes a file. A size of 4 GiB - 1 or more (or negative) and a time beyond some 4,400
  // years from 1970 are kept in side tables, marked by the value that cannot be held.
  struct Record {
    std::uint32_t name;  // offset in the name arena
    std::uint32_t size;
    std::uint32_t timeLow;
    std::uint16_t timeHigh;
    std::uint16_t mode;  // st_mode: file type and permission bits
  };
  static_assert(sizeof(Record) == 16);
  static constexpr std::uint32_t kWideSize = 0xFFFFFFFFu;
  static constexpr std::uint64_t kWideTime = std::uint64_t{1} << 47;  // -2^47 in 48 bits

  struct Folder {
    FolderId parent;
    std::uint32_t name;
    std::uint32_t pathLength;  // of its relative path, trailing separator included
    bool listed;
    FolderStat stat;
  };

  // Records of one folder that follow each other.
  struct Run {
    std::uint32_t first;
    FolderId folder;
  };

  // Fixed blocks: a growing inventory never copies what it holds, so its peak is its size.
  static constexpr unsigned kRecordBlockBits = 12;  // 64 KiB of records
  static constexpr unsigned kNameBlockBits = 17;    // 128 KiB of names

  const Record& At(std::size_t i) const {
    return recordBlocks_[i >> kRecordBlockBits][i & ((1u << kRecordBlockBits) - 1)];
  }
  std::string_view NameAt(std::uint32_t offset) const;
  std::optional<std::uint32_t> StoreName(std::string_view name);
  static std::int64_t Wide(const std::vector<std::pair<std::uint32_t, std::int64_t>>& table,
                           std::size_t i);
  std::optional<FolderId> FindChildFolder(FolderId parent, std::string_view name) const;

  std::string root_;
  std::size_t count_ = 0;
  std::vector<std::unique_ptr<Record[]>> recordBlocks_;
  std::vector<std::unique_ptr<char[]>> nameBlocks_;
  std::uint64_t nameEnd_ = 0;  // arena offset of the next name
  std::vector<Run> runs_;
  // The run of every 64th record, so that finding a record's folder scans a few runs at most.
  static constexpr unsigned kRunSampleBits = 6;
  std::vector<std::uint32_t> runSamples_;
  std::vector<std::pair<std::uint32_t, std::int64_t>> wideSizes_, wideTimes_;
  std::vector<Folder> folders_;
  HashSlots folderSlots_;
  std::vector<std::string> failedFolders_;
  // The record numbers grouped by folder (folder f's from folderStarts_[f] on), each group
  // sorted by name and then by number. Built once a listing ends, or when a lookup finds
  // records added since.
  mutable std::vector<std::uint32_t> byName_;
  mutable std::vector<std::uint32_t> folderStarts_;
  mutable std::size_t indexed_ = 0;
};

}  // namespace vw
