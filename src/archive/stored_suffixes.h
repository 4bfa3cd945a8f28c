#pragma once
// File kinds that are already compressed: the archive stores them as they are.

#include <string>

namespace vw {

// True when the extension of `fileName` (the text after its last ".") is one of the 25
// stored suffixes, compared without regard to ASCII letter case.
bool IsStoredSuffix(const std::string& fileName);

}  // namespace vw
