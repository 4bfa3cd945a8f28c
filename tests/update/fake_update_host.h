#pragma once
// An update host for tests: answers confirmations from a queue (No when empty), records
// every log text (without its time stamp) and every box, open and end request in order.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "common/log_lines.h"
#include "update/update_host.h"

namespace vw::testing {

class FakeUpdateHost : public UpdateHost {
 public:
  std::deque<bool> confirmAnswers;
  bool openFileResult = true;
  std::vector<std::string> log;     // texts of the update log, time stamps removed
  std::vector<std::string> events;  // "confirm: ..", "error: ..", "information: ..", ...
  std::vector<std::string> stampedLines;
  std::function<void()> onPump;
  std::function<void()> onConfirm;  // runs when a question is asked, before it is answered
  std::int64_t progressMaximum = -1;
  std::int64_t progressPosition = -1;
  std::string progressCaption;
  std::vector<std::string> captions;
  int clears = 0;

  void ClearUpdateLog() override {
    ++clears;
    log.clear();
  }
  void AppendUpdateLogLine(const std::string& line) override {
    stampedLines.push_back(line);
    log.push_back(MessageOf(line));
  }
  void SetProgressMaximum(std::int64_t maximum) override { progressMaximum = maximum; }
  void SetProgressPosition(std::int64_t position) override { progressPosition = position; }
  void SetProgressCaption(const std::string& caption) override {
    progressCaption = caption;
    captions.push_back(caption);
  }
  bool Confirm(const std::string& text) override {
    if (onConfirm) onConfirm();
    events.push_back("confirm: " + text);
    if (confirmAnswers.empty()) return false;
    const bool answer = confirmAnswers.front();
    confirmAnswers.pop_front();
    return answer;
  }
  void ShowError(const std::string& text) override { events.push_back("error: " + text); }
  void ShowInformation(const std::string& text) override {
    events.push_back("information: " + text);
  }
  bool OpenFile(const std::string& file, const std::string& folder) override {
    events.push_back("open file: " + file + " in " + folder);
    return openFileResult;
  }
  bool OpenFolder(const std::string& folder) override {
    events.push_back("open folder: " + folder);
    return true;
  }
  void TerminateApplication() override { events.push_back("terminate"); }
  void ProcessMessages() override {
    if (onPump) onPump();
  }
};

}  // namespace vw::testing
