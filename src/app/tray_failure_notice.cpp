#include "app/tray_failure_notice.h"

namespace vw::app {

std::optional<std::string> FailureNotice(const std::string& backupname, const RunOutcome& outcome) {
  switch (outcome.status) {
    case RunStatus::Failed:
      return "Backup of " + backupname + " failed.";
    case RunStatus::CompletedWithErrors:
      return "Backup of " + backupname + " ended with errors.";
    case RunStatus::NotStarted:
    case RunStatus::Succeeded:
    case RunStatus::EndedByUser:
      break;
  }
  return std::nullopt;
}

}  // namespace vw::app
