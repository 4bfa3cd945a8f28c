/*
 * Failed and CompletedWithErrors give a notice naming the item; every other verdict, including a
 * run the user ended, gives none.
 */
#include "app/tray_failure_notice.h"

namespace vw::app {

std::optional<std::string> FailureNotice(const std::string& backupname, const RunOutcome& outcome) {
  switch (outcome.verdict) {
    case RunVerdict::Failed:
      return "Backup of " + backupname + " failed.";
    case RunVerdict::CompletedWithErrors:
      return "Backup of " + backupname + " ended with errors.";
    case RunVerdict::NotStarted:
    case RunVerdict::Succeeded:
    case RunVerdict::EndedByUser:
      break;
  }
  return std::nullopt;
}

}  // namespace vw::app
