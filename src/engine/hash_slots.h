#pragma once
// An open-addressing index over the items of a table that keeps the items itself: each slot
// holds an item number + 1 (0 = empty), probed linearly from the item's hash. Four bytes a
// slot at most four fifths full, so about five bytes an item.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace vw {

class HashSlots {
 public:
  // Empties the index and makes room for `items` items.
  void Reset(std::size_t items) {
    slots_.assign((items * 5 + 3) / 4 + 1, 0);
    used_ = 0;
  }
  void Clear() {
    slots_.clear();
    slots_.shrink_to_fit();
    used_ = 0;
  }
  bool Empty() const { return slots_.empty(); }

  // The first item for which `isItem(item)` holds among those with this hash.
  template <typename IsItem>
  std::optional<std::uint32_t> Find(std::uint64_t hash, const IsItem& isItem) const {
    if (slots_.empty()) return std::nullopt;
    for (std::size_t s = Start(hash);; s = Next(s)) {
      const std::uint32_t slot = slots_[s];
      if (slot == 0) return std::nullopt;
      if (isItem(slot - 1)) return slot - 1;
    }
  }

  // The item already indexed for which `isItem` holds, or `item` after adding it. Grows when
  // full, taking each item's hash from `hashOf`.
  template <typename IsItem, typename HashOf>
  std::uint32_t Insert(std::uint64_t hash, std::uint32_t item, const IsItem& isItem,
                       const HashOf& hashOf) {
    if ((used_ + 1) * 5 > slots_.size() * 4) Grow(hashOf);
    for (std::size_t s = Start(hash);; s = Next(s)) {
      const std::uint32_t slot = slots_[s];
      if (slot == 0) {
        slots_[s] = item + 1;
        ++used_;
        return item;
      }
      if (isItem(slot - 1)) return slot - 1;
    }
  }

 private:
  // Adds an item whose key is not indexed yet.
  void Append(std::uint64_t hash, std::uint32_t item) {
    std::size_t s = Start(hash);
    while (slots_[s] != 0) s = Next(s);
    slots_[s] = item + 1;
    ++used_;
  }

  // The hash scaled to the table by a multiplication: no division on the way to a slot.
  std::size_t Start(std::uint64_t hash) const {
    __extension__ using Wide = unsigned __int128;
    return static_cast<std::size_t>((static_cast<Wide>(hash) * slots_.size()) >> 64);
  }
  std::size_t Next(std::size_t s) const { return s + 1 == slots_.size() ? 0 : s + 1; }

  template <typename HashOf>
  void Grow(const HashOf& hashOf) {
    std::vector<std::uint32_t> old;
    old.swap(slots_);
    Reset(used_ * 2 + 16);
    for (std::uint32_t slot : old)
      if (slot != 0) Append(hashOf(slot - 1), slot - 1);
  }

  std::vector<std::uint32_t> slots_;
  std::size_t used_ = 0;
};

}  // namespace vw
