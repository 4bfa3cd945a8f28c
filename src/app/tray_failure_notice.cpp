#include "app/tray_failure_notice.h"

namespace vw::app {
namespace {

// The message text of a stamped line: what follows the first "> ".
std::string MessageOf(const std::string& line) {
  const std::size_t mark = line.find("> ");
  return mark == std::string::npos ? line : line.substr(mark + 2);
}

bool StartsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

}  // namespace

void FailureWatch::Begin(std::string backupname) {
  name_ = std::move(backupname);
  watching_ = true;
  failed_ = false;
  passError_ = false;
}

void FailureWatch::See(const std::string& line) {
  if (!watching_) return;
  const std::string text = MessageOf(line);
  if (StartsWith(text, "Backup failed (")) failed_ = true;
  if (StartsWith(text, "..error(s) while copying, ")) passError_ = true;
  // The run names its item in its header; a run started by name keeps that name.
  const std::string header = "--- [";
  if (name_.empty() && StartsWith(text, "--- [")) {
    const std::size_t end = text.find("] BACKUP STARTED ---");
    if (end != std::string::npos) name_ = text.substr(header.size(), end - header.size());
  }
}

std::optional<std::string> FailureWatch::Notice() const {
  if (!watching_) return std::nullopt;
  if (failed_) return "Backup of " + name_ + " failed.";
  if (passError_) return "Backup of " + name_ + " ended with errors.";
  return std::nullopt;
}

}  // namespace vw::app
