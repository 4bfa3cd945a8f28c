#pragma once
// The tray's notice about a scheduled run that failed while nobody watched: it reads the
// run's log lines and names the item when the run ended with "Backup failed (" or the
// deletion or copy pass reported its failure line ("..error(s) while copying, ..."). The
// review's line is left out: it also follows the user's own "Cancel Backup".

#include <optional>
#include <string>

namespace vw::app {

class FailureWatch {
 public:
  // A run of `backupname` starts; forgets the previous run.
  void Begin(std::string backupname);
  // One log book line as stamped ("date time> text").
  void See(const std::string& line);
  // The notice's text when the run failed; nothing otherwise.
  std::optional<std::string> Notice() const;

 private:
  std::string name_;
  bool watching_ = false;
  bool failed_ = false;     // "Backup failed ("
  bool passError_ = false;  // a pass's failure line
};

}  // namespace vw::app
