/*
 * Keeps a large list of file records compactly and finds them by relative path. Names go into
 * fixed-size blocks behind a length header, and each record holds a name offset, a 32-bit size and
 * a 48-bit millisecond time; values that do not fit go into side tables kept in record order.
 * Folders form a tree of parent ids with a hash table over (parent, name), and each folder's path
 * is rebuilt from its end. Records are only appended: runs_ notes where the folder changes, and
 * runs_ is sampled every 2^kRunSampleBits records so FolderOf searches a short range. Lookup by
 * name uses a per-folder sorted index, built again whenever records were added since the last
 * build.
 */
#include "engine/file_inventory.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "engine/file_record.h"

namespace vw {
namespace {

// Add refuses a record whose folder path plus name would be longer than this.
constexpr std::size_t kMaxPathLength = 0xFFFF;
constexpr std::size_t kMaxName = 0xFFFF;
constexpr std::size_t kMaxItems = 0xFFFFFFFEu;  // a folder's hash slot holds its number + 1
// Packed times are 48-bit two's complement, so only values strictly between -2^47 and 2^47 fit;
// the rest go to wideTimes_.
constexpr std::int64_t kPackedTimeLimit = std::int64_t{1} << 47;

// The name's hash mixed with its folder, so that equal names in many folders spread out.
std::uint64_t KeyHash(std::uint32_t folder, std::string_view name) {
  // The folder is multiplied before the XOR so the same name in folders 1 and 2 gives different
  // keys; the shift-multiply steps then spread every input bit over the whole value.
  std::uint64_t h = std::hash<std::string_view>{}(name) ^ (folder * 0x9E3779B97F4A7C15ull);
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return h;
}

}  // namespace

std::int64_t FileTimeMs(const struct timespec& time) {
  constexpr std::int64_t kLimitSeconds = kFileTimeLimitMs / 1000;
  const std::int64_t seconds = time.tv_sec;
  // Clamped so that seconds * 1000 cannot overflow. Nanoseconds are truncated: 1 s and 999999999
  // ns give 1999 ms.
  if (seconds >= kLimitSeconds) return kFileTimeLimitMs;
  if (seconds <= -kLimitSeconds) return -kFileTimeLimitMs;
  return seconds * 1000 + time.tv_nsec / 1000000;
}

FileInventory::FileInventory() {
  // Clear creates the root folder, which every other folder and record hangs from.
  Clear();
}

std::string_view FileInventory::NameAt(std::uint32_t offset) const {
  // The offset's high bits pick the block and its low bits the place in it; since no entry crosses
  // a block end, the header and all bytes are read from one block.
  const char* p = nameBlocks_[offset >> kNameBlockBits].get() +
                  (offset & ((std::uint32_t{1} << kNameBlockBits) - 1));
  const auto length = static_cast<unsigned char>(p[0]);
  if (length < 255) return {p + 1, length};
  // A 300-byte name is stored as 255, 44, 1, and 44 | (1 << 8) gives 300.
  return {p + 3, static_cast<std::size_t>(static_cast<unsigned char>(p[1]) |
                                          (static_cast<unsigned char>(p[2]) << 8))};
}

// A name is stored behind its length: one byte below 255, else 255 and two bytes. No name
// crosses the end of a block.
std::optional<std::uint32_t> FileInventory::StoreName(std::string_view name) {
  // The two-byte length holds at most 65535.
  if (name.size() > kMaxName) return std::nullopt;
  constexpr std::uint64_t kBlock = std::uint64_t{1} << kNameBlockBits;
  const std::size_t header = name.size() < 255 ? 1 : 3;
  const std::uint64_t entry = header + name.size();
  // A new block is started when none exists yet or the entry does not fit in what is left; the
  // unused tail of the old block is abandoned.
  if ((nameEnd_ >> kNameBlockBits) >= nameBlocks_.size() ||
      (nameEnd_ & (kBlock - 1)) + entry > kBlock) {
    // Offsets are 32-bit, so only this many blocks can be addressed.
    if (nameBlocks_.size() >= (std::uint64_t{1} << (32 - kNameBlockBits))) return std::nullopt;
    nameEnd_ = nameBlocks_.size() << kNameBlockBits;
    nameBlocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlock));
  }
  const auto offset = static_cast<std::uint32_t>(nameEnd_);
  char* p = nameBlocks_[offset >> kNameBlockBits].get() + (offset & (kBlock - 1));
  if (header == 1) {
    p[0] = static_cast<char>(name.size());
  } else {
    p[0] = static_cast<char>(255);
    p[1] = static_cast<char>(name.size() & 0xFF);
    p[2] = static_cast<char>(name.size() >> 8);
  }
  // An empty name stores just its header byte.
  if (!name.empty()) std::memcpy(p + header, name.data(), name.size());
  nameEnd_ += entry;
  return offset;
}

std::int64_t FileInventory::Wide(const std::vector<std::pair<std::uint32_t, std::int64_t>>& table,
                                 std::size_t i) {
  // Add appends to the table in increasing record order, so it stays sorted; `i` is expected to be
  // in the table, as the end is not checked.
  auto it =
      std::lower_bound(table.begin(), table.end(), i,
                       [](const auto& entry, std::size_t index) { return entry.first < index; });
  return it->second;
}

FileInventory::FolderId FileInventory::FolderOf(std::size_t i) const {
  // runSamples_[sample] is the run holding record sample << kRunSampleBits, and the next sample's
  // run bounds the search; upper_bound finds the first run starting after `i`, so the run before
  // it holds `i`.
  const std::size_t sample = i >> kRunSampleBits;
  const auto first = runs_.begin() + runSamples_[sample];
  const auto last =
      sample + 1 < runSamples_.size() ? runs_.begin() + runSamples_[sample + 1] + 1 : runs_.end();
  auto it = std::upper_bound(first, last, i,
                             [](std::size_t index, const Run& run) { return index < run.first; });
  return std::prev(it)->folder;
}

DayNumber FileTimeMsToDayNumber(std::int64_t timeMs) {
  if (timeMs == FileInventory::kUnreadableTime) return -1;
  // Rounds toward minus infinity so nanoseconds stay positive: -1500 ms gives -2 s and 500000000
  // ns.
  std::int64_t seconds = timeMs >= 0 ? timeMs / 1000 : -((-timeMs + 999) / 1000);
  struct timespec ts;
  ts.tv_sec = static_cast<time_t>(seconds);
  ts.tv_nsec = static_cast<long>((timeMs - seconds * 1000) * 1000000);
  return FileTimeToDayNumber(ts);
}

DayNumber FileInventory::Time(std::size_t i) const {
  return FileTimeMsToDayNumber(TimeMs(i));
}

// Each path length counts a slash after every name. For folder b in "a/b/" (length 4): '/' at 3,
// "b" at 2, '/' at 1, "a" at 0; the root adds nothing.
void FileInventory::AppendFolderPath(FolderId folder, std::string& out) const {
  // Filled from its end: each folder knows the length of its path.
  const std::size_t start = out.size();
  out.resize(start + folders_[folder].pathLength);
  std::size_t end = out.size();
  while (folder != kRootFolder) {
    const Folder& f = folders_[folder];
    const std::string_view name = NameAt(f.name);
    out[--end] = '/';
    end -= name.size();
    name.copy(out.data() + end, name.size());
    folder = f.parent;
  }
}

std::string FileInventory::FolderPath(FolderId folder) const {
  std::string path;
  AppendFolderPath(folder, path);
  return path;
}

void FileInventory::AppendRelativePath(std::size_t i, std::string& out) const {
  AppendFolderPath(FolderOf(i), out);
  out.append(Name(i));
}

std::string FileInventory::RelativePath(std::size_t i) const {
  std::string path;
  AppendRelativePath(i, path);
  return path;
}

std::string FileInventory::RecordText(std::size_t i) const {
  return FormatRecord(Path(i), Time(i), Size(i), Attributes(i));
}

bool FileInventory::Add(FolderId folder, std::string_view name, std::int64_t timeMs,
                        std::int64_t size, std::uint32_t attributes) {
  // Refusals leave the inventory unchanged: StoreName also returns before it stores anything.
  if (count_ >= kMaxItems || folders_[folder].pathLength + name.size() > kMaxPathLength)
    return false;
  const std::optional<std::uint32_t> offset = StoreName(name);
  if (!offset) return false;
  if ((count_ >> kRecordBlockBits) == recordBlocks_.size())
    recordBlocks_.push_back(std::make_unique_for_overwrite<Record[]>(1u << kRecordBlockBits));
  Record& r = recordBlocks_[count_ >> kRecordBlockBits][count_ & ((1u << kRecordBlockBits) - 1)];
  const auto index = static_cast<std::uint32_t>(count_);
  r.name = *offset;
  // kWideSize itself marks a size held in wideSizes_, so it and negative sizes go there.
  if (size >= 0 && size < kWideSize) {
    r.size = static_cast<std::uint32_t>(size);
  } else {
    r.size = kWideSize;
    wideSizes_.emplace_back(index, size);
  }
  std::uint64_t timeBits = kWideTime;
  if (timeMs > -kPackedTimeLimit && timeMs < kPackedTimeLimit) {
    // A negative time keeps the low 48 bits of its two's complement.
    timeBits = static_cast<std::uint64_t>(timeMs) & ((std::uint64_t{1} << 48) - 1);
  } else {
    wideTimes_.emplace_back(index, timeMs);
  }
  r.timeHigh = static_cast<std::uint16_t>(timeBits >> 32);
  r.timeLow = static_cast<std::uint32_t>(timeBits);
  r.mode = static_cast<std::uint16_t>(attributes & 0xFFFF);
  // A folder whose records come in two separate stretches gets two runs.
  if (runs_.empty() || runs_.back().folder != folder) runs_.push_back({index, folder});
  // Every 2^kRunSampleBits-th record notes the run it falls in, the starting point for FolderOf.
  if ((index & ((1u << kRunSampleBits) - 1)) == 0)
    runSamples_.push_back(static_cast<std::uint32_t>(runs_.size() - 1));
  ++count_;
  return true;
}

bool FileInventory::Add(std::string_view relativePath, std::int64_t timeMs, std::int64_t size,
                        std::uint32_t attributes) {
  const std::size_t slash = relativePath.rfind('/');
  FolderId folder = kRootFolder;
  if (slash != std::string_view::npos) {
    // For "a/b/c.txt" the loop walks "a/b/", finding or creating "a" and then "b" inside it, and
    // the record "c.txt" goes into b.
    for (std::string_view rest = relativePath.substr(0, slash + 1); !rest.empty();) {
      const std::size_t end = rest.find('/');
      const std::optional<FolderId> child = AddFolder(folder, rest.substr(0, end));
      if (!child) return false;
      folder = *child;
      rest.remove_prefix(end + 1);
    }
  }
  return Add(folder, relativePath.substr(slash == std::string_view::npos ? 0 : slash + 1), timeMs,
             size, attributes);
}

bool FileInventory::AddRecordText(std::string_view record) {
  std::string path = RecordPath(record);
  std::string_view relative(path);
  // The record's path is made relative when it starts with root_.
  if (relative.substr(0, root_.size()) == root_) relative.remove_prefix(root_.size());
  DayNumber time = RecordTime(record);
  std::int64_t ms = kUnreadableTime;
  // An unreadable day (-1) or a day that cannot be converted keeps kUnreadableTime; attributes are
  // not kept in record text and are stored as 0.
  if (time > -1)
    if (const std::optional<struct timespec> ts = DayNumberToFileTime(time)) ms = FileTimeMs(*ts);
  return Add(relative, ms, RecordSize(record), 0);
}

std::optional<FileInventory::FolderId> FileInventory::AddFolder(FolderId parent,
                                                                std::string_view name) {
  // An existing child is returned, so adding the same folder twice yields one id.
  if (const std::optional<FolderId> found = FindChildFolder(parent, name)) return found;
  const std::uint64_t pathLength = std::uint64_t{folders_[parent].pathLength} + name.size() + 1;
  // Path lengths are stored in 32 bits.
  if (folders_.size() >= kMaxItems || pathLength > 0xFFFFFFFFu) return std::nullopt;
  const std::optional<std::uint32_t> offset = StoreName(name);
  if (!offset) return std::nullopt;
  const auto id = static_cast<FolderId>(folders_.size());
  folders_.push_back({parent, *offset, static_cast<std::uint32_t>(pathLength), false, {}});
  // The first lambda matches no entry, as FindChildFolder just found none; the second recomputes
  // any stored folder's key hash from its parent and name.
  folderSlots_.Insert(
      KeyHash(parent, name), id, [](std::uint32_t) { return false; },
      [this](std::uint32_t k) { return KeyHash(folders_[k].parent, NameAt(folders_[k].name)); });
  return id;
}

void FileInventory::SetListed(FolderId folder, const FolderStat& stat) {
  Folder& f = folders_[folder];
  if (f.listed) return;  // a tree listed twice keeps what was seen first
  f.listed = true;
  f.stat = stat;
}

std::optional<FileInventory::FolderId> FileInventory::FindChildFolder(FolderId parent,
                                                                      std::string_view name) const {
  return folderSlots_.Find(KeyHash(parent, name), [&](std::uint32_t k) {
    // Equal hashes are possible, so the parent and name are compared as well.
    return folders_[k].parent == parent && NameAt(folders_[k].name) == name;
  });
}

std::optional<FileInventory::FolderId> FileInventory::FindFolder(
    std::string_view relativeFolder) const {
  FolderId folder = kRootFolder;
  while (!relativeFolder.empty()) {
    const std::size_t slash = relativeFolder.find('/');
    if (slash == std::string_view::npos) return std::nullopt;  // a folder's path ends in "/"
    const std::optional<FolderId> child = FindChildFolder(folder, relativeFolder.substr(0, slash));
    if (!child) return std::nullopt;
    folder = *child;
    relativeFolder.remove_prefix(slash + 1);
  }
  return folder;
}

// A counting sort: for records in folders 0, 0 and 2 among three folders, starts become 0, 2, 2,
// 3. Ties are broken by record index, so among equal names the earliest comes first. It changes
// only cached members, hence const.
void FileInventory::BuildIndex() const {
  // Grouped by folder in one counting pass over the runs, then each group sorted.
  byName_.clear();
  byName_.shrink_to_fit();
  folderStarts_.assign(folders_.size() + 1, 0);
  for (std::size_t r = 0; r < runs_.size(); ++r) {
    const std::size_t end = r + 1 < runs_.size() ? runs_[r + 1].first : count_;
    folderStarts_[runs_[r].folder + 1] += static_cast<std::uint32_t>(end - runs_[r].first);
  }
  for (std::size_t f = 1; f < folderStarts_.size(); ++f) folderStarts_[f] += folderStarts_[f - 1];
  byName_.resize(count_);
  std::vector<std::uint32_t> next(folderStarts_.begin(), folderStarts_.end() - 1);
  for (std::size_t r = 0; r < runs_.size(); ++r) {
    const std::size_t end = r + 1 < runs_.size() ? runs_[r + 1].first : count_;
    std::uint32_t& at = next[runs_[r].folder];
    for (std::size_t i = runs_[r].first; i < end; ++i)
      byName_[at++] = static_cast<std::uint32_t>(i);
  }
  for (std::size_t f = 0; f + 1 < folderStarts_.size(); ++f) {
    std::sort(byName_.begin() + folderStarts_[f], byName_.begin() + folderStarts_[f + 1],
              [this](std::uint32_t a, std::uint32_t b) {
                const int order = Name(a).compare(Name(b));
                return order < 0 || (order == 0 && a < b);
              });
  }
  // Any later Add makes count_ differ from this, which FindIn takes as a stale index.
  indexed_ = count_;
}

std::optional<std::size_t> FileInventory::FindIn(FolderId folder, std::string_view name) const {
  if (count_ == 0) return std::nullopt;
  if (indexed_ != count_ || byName_.empty()) BuildIndex();
  // A folder created after the index was built has no slot and so no records in it.
  if (folder + std::size_t{1} >= folderStarts_.size()) return std::nullopt;  // no records
  const auto first = byName_.begin() + folderStarts_[folder];
  const auto last = byName_.begin() + folderStarts_[folder + 1];
  // The first of equal names is the earliest record.
  const auto it = std::lower_bound(
      first, last, name, [this](std::uint32_t k, std::string_view n) { return Name(k) < n; });
  if (it == last || Name(*it) != name) return std::nullopt;
  return *it;
}

std::optional<std::size_t> FileInventory::Find(std::string_view relativePath) const {
  if (count_ == 0) return std::nullopt;
  const std::size_t slash = relativePath.rfind('/');
  // A path without a slash names a record in the root.
  if (slash == std::string_view::npos) return FindIn(kRootFolder, relativePath);
  const std::optional<FolderId> folder = FindFolder(relativePath.substr(0, slash + 1));
  if (!folder) return std::nullopt;
  return FindIn(*folder, relativePath.substr(slash + 1));
}

bool FileInventory::BelowFailedFolder(std::string_view relativePath) const {
  // A plain prefix match against each failed folder in turn, linear in their number.
  for (const std::string& folder : failedFolders_)
    if (relativePath.substr(0, folder.size()) == folder) return true;
  return false;
}

void FileInventory::Clear() {
  count_ = 0;
  recordBlocks_.clear();
  nameBlocks_.clear();
  nameEnd_ = 0;
  runs_.clear();
  runSamples_.clear();
  wideSizes_.clear();
  wideTimes_.clear();
  // The root is no folder's child, so it is not in the folder index; its name is never read.
  folders_.assign(1, Folder{kRootFolder, 0, 0, false, {}});
  folderSlots_.Clear();
  failedFolders_.clear();
  byName_.clear();
  byName_.shrink_to_fit();
  folderStarts_.clear();
  folderStarts_.shrink_to_fit();
  indexed_ = 0;
}

}  // namespace vw
