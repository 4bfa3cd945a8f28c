#include "util/wildcard.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "util/utf8.h"

namespace vw {

namespace {

// The match is the classic backtracking one: at a "*" it tries every split of the other
// text in turn. Done naively that is exponential in the number of stars, so the answer for
// every pair of suffixes (i, j) is remembered and computed once; and an explicit stack
// replaces the recursion, so texts of any length neither overflow the stack nor hit a limit.

constexpr char32_t kStar = U'*';
constexpr char32_t kAny = U'?';

class Memo {
 public:
  Memo(std::size_t n, std::size_t m) : width_(m + 1) {
    const std::size_t cells = (n + 1) * (m + 1);
    if (cells <= (std::size_t{1} << 24)) dense_.assign(cells, kUnknown);
  }
  std::optional<bool> Get(std::size_t i, std::size_t j) const {
    const std::size_t key = i * width_ + j;
    std::uint8_t v = kUnknown;
    if (!dense_.empty()) {
      v = dense_[key];
    } else if (const auto it = sparse_.find(key); it != sparse_.end()) {
      v = it->second;
    }
    if (v == kUnknown) return std::nullopt;
    return v == kTrue;
  }
  void Set(std::size_t i, std::size_t j, bool value) {
    const std::size_t key = i * width_ + j;
    const std::uint8_t v = value ? kTrue : kFalse;
    if (!dense_.empty()) {
      dense_[key] = v;
    } else {
      sparse_[key] = v;
    }
  }

 private:
  static constexpr std::uint8_t kUnknown = 0, kFalse = 1, kTrue = 2;
  std::size_t width_;
  std::vector<std::uint8_t> dense_;
  std::unordered_map<std::size_t, std::uint8_t> sparse_;
};

// A "*" at which the walk must try the rest of one text against every suffix of the other.
struct Split {
  bool starInA = false;   // the star is A's: A's rest is `fixed`, B's suffixes are tried
  std::size_t fixed = 0;  // position in the text that had the star, just after it
  std::size_t from = 0;   // first suffix start in the other text
  std::size_t end = 0;    // one past the last suffix start
};

class Matcher {
 public:
  Matcher(std::u32string a, std::u32string b)
      : a_(std::move(a)), b_(std::move(b)), n_(a_.size()), m_(b_.size()), memo_(n_, m_) {}

  bool Run() {
    bool result = false;
    if (Start(0, 0, result)) return result;
    // Each frame is a pending split; `next` is the suffix whose answer is awaited.
    while (!frames_.empty()) {
      Frame& f = frames_.back();
      if (f.haveAnswer) {
        f.haveAnswer = false;
        if (f.answer) {
          Finish(true, result);
          continue;
        }
        ++f.next;
      }
      if (f.next >= f.split.end) {
        Finish(false, result);
        continue;
      }
      const std::size_t i = f.split.starInA ? f.split.fixed : f.next;
      const std::size_t j = f.split.starInA ? f.next : f.split.fixed;
      bool childResult = false;
      if (Start(i, j, childResult)) {
        f.answer = childResult;
        f.haveAnswer = true;
      }
    }
    return result;
  }

 private:
  struct Frame {
    std::size_t i, j;  // the suffixes this frame answers for
    Split split;
    std::size_t next;
    bool haveAnswer = false, answer = false;
  };

  // Answers for the suffixes (i, j) when that needs no split; otherwise pushes a frame.
  bool Start(std::size_t i, std::size_t j, bool& result) {
    if (const auto known = memo_.Get(i, j)) {
      result = *known;
      return true;
    }
    Split split;
    if (const auto answer = Walk(i, j, split)) {
      memo_.Set(i, j, *answer);
      result = *answer;
      return true;
    }
    frames_.push_back(Frame{i, j, split, split.from});
    return false;
  }

  // Pops the top frame with its answer and hands the answer to the frame below.
  void Finish(bool answer, bool& result) {
    const Frame done = frames_.back();
    frames_.pop_back();
    memo_.Set(done.i, done.j, answer);
    if (frames_.empty()) {
      result = answer;
    } else {
      frames_.back().answer = answer;
      frames_.back().haveAnswer = true;
    }
  }

  // The match of A from i against B from j up to its first split.
  std::optional<bool> Walk(std::size_t i, std::size_t j, Split& split) const {
    if (i == n_ && j == m_) return true;
    if (i == n_) return b_[j] == kStar;
    if (j == m_) return a_[i] == kStar;
    while (i < n_ && j < m_) {
      const char32_t a = a_[i], b = b_[j];
      if (a == kAny || b == kAny) {  // a "?" on either side takes one of each, even a star
        ++i;
        ++j;
      } else if (a == kStar) {
        ++i;
        if (i == n_) return true;  // the star ends A and takes the rest of B
        split = Split{true, i, j, m_};
        return std::nullopt;
      } else if (b == kStar) {
        ++j;
        if (j == m_) return true;
        split = Split{false, j, i, n_};
        return std::nullopt;
      } else if (a == b) {
        ++i;
        ++j;
      } else {
        return false;
      }
    }
    if (i == n_) {
      while (j < m_ && b_[j] == kStar) ++j;
      if (j < m_) return false;
    }
    if (j == m_) {
      while (i < n_ && a_[i] == kStar) ++i;
      if (i < n_) return false;
    }
    return true;
  }

  const std::u32string a_, b_;
  const std::size_t n_, m_;
  Memo memo_;
  std::vector<Frame> frames_;
};

std::u32string FoldedUpper(const std::string& text) {
  std::u32string units = utf8::Decode(text);
  std::transform(units.begin(), units.end(), units.begin(), utf8::UpperNordic);
  return units;
}

}  // namespace

bool WildcardMatch(const std::string& a, const std::string& b) {
  return Matcher(FoldedUpper(a), FoldedUpper(b)).Run();
}

bool IsMaskedOut(const std::string& fileName, const std::vector<std::string>& masks) {
  return std::any_of(masks.begin(), masks.end(),
                     [&](const std::string& mask) { return WildcardMatch(fileName, mask); });
}

}  // namespace vw
