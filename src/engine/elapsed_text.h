#pragma once
// The elapsed time that ends a run's "Backup ready (" and "Backup failed (" lines.

#include <string>

namespace vw {

// "2,37 min)." for 142 seconds: hours above 500 s, minutes above 100 s, else seconds.
std::string ElapsedText(double seconds);

}  // namespace vw
