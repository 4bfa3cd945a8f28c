#pragma once
// The "below normal" priority of the process (the prioritydrop setting): a nice value on
// Linux, BELOW_NORMAL_PRIORITY_CLASS on Windows.

namespace vw {

// The nice value that stands for "below normal" priority.
inline constexpr int kBelowNormalNice = 10;

// Lowers the process to `nice`: on Linux every thread, and threads started later inherit it;
// on Windows any positive value means the below-normal priority class. Never raises a
// priority.
void LowerProcessPriority(int nice);

}  // namespace vw
