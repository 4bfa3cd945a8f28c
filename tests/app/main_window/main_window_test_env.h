#pragma once
// The process-wide setting of the main window tests: one QApplication on the offscreen
// platform, and the user's folders (data, config, runtime) pointed at a private folder.

#include <string>

namespace vw::app::testing {

// The private folder that stands in for the user's home in this test process.
const std::string& UserFolders();

}  // namespace vw::app::testing
