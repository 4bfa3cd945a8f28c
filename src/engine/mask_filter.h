#pragma once
// The file masks of a run, tested against every listed file name (taken literally). Gives
// exactly the answer of IsMaskedOut, but first rules masks out cheaply: a mask can match only
// when its literal characters occur in the name in the same order.

#include <string>
#include <vector>

#include "util/wildcard.h"

namespace vw {

class MaskFilter {
 public:
  explicit MaskFilter(const std::vector<std::string>* masks);
  bool Empty() const { return masks_.empty(); }
  bool IsMaskedOut(const std::string& fileName) const;

 private:
  struct Mask {
    FilePattern pattern;
    std::string literals;  // upper-cased ASCII literals, when the mask is all ASCII
    bool ascii;
  };
  std::vector<Mask> masks_;
};

}  // namespace vw
