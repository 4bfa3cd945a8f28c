#include "engine/mask_filter.h"

#include "util/wildcard.h"

namespace vw {
namespace {

char UpperAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

bool IsAscii(const std::string& text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// The literal characters of the mask in order, as a subsequence of the name.
bool LiteralsInOrder(const std::string& literals, const std::string& name) {
  std::size_t at = 0;
  for (char c : name)
    if (at < literals.size() && UpperAscii(c) == literals[at]) ++at;
  return at == literals.size();
}

}  // namespace

MaskFilter::MaskFilter(const std::vector<std::string>* masks) {
  if (!masks) return;
  for (const std::string& mask : *masks) {
    Mask m{FilePattern(mask), "", IsAscii(mask)};
    for (char c : mask)
      if (c != '*' && c != '?') m.literals += UpperAscii(c);
    masks_.push_back(std::move(m));
  }
}

bool MaskFilter::IsMaskedOut(const std::string& fileName) const {
  const bool asciiName = IsAscii(fileName);
  for (const Mask& mask : masks_) {
    // In a match every literal of the mask pairs with an equal character of the name, in
    // order; a mask that fails that test cannot match.
    if (asciiName && mask.ascii && !LiteralsInOrder(mask.literals, fileName)) continue;
    if (mask.pattern.Matches(fileName)) return true;
  }
  return false;
}

}  // namespace vw
