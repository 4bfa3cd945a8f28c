#pragma once
// The "below normal" priority of the process (the prioritydrop setting) as a nice value.

namespace vw {

// The nice value that stands for "below normal" priority.
inline constexpr int kBelowNormalNice = 10;

// Lowers every thread of the process to `nice`; threads started later inherit it. Never
// raises a priority.
void LowerProcessPriority(int nice);

}  // namespace vw
