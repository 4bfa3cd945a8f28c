#pragma once
// A host for tests: answers boxes and the changes dialog from queues (No / Cancel Backup when
// a queue is empty) and records every call in order, so tests can assert on exact texts.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "host/host.h"

namespace vw::testing {

class ScriptedHost : public Host {
 public:
  std::deque<bool> confirmAnswers;
  std::deque<ChangesAnswer> changesAnswers;
  std::vector<std::string> calls;  // "confirm: text", "error: text", "changes: N lines", ...
  std::vector<std::vector<std::string>> changesShown;
  std::function<void()> onPump;  // runs inside ProcessMessages, to change things mid-run
  int pumps = 0;

  bool Confirm(const std::string& text) override {
    calls.push_back("confirm: " + text);
    if (confirmAnswers.empty()) return false;
    bool answer = confirmAnswers.front();
    confirmAnswers.pop_front();
    return answer;
  }
  void ShowError(const std::string& text) override { calls.push_back("error: " + text); }
  void ShowWarning(const std::string& text) override { calls.push_back("warning: " + text); }
  void ShowInformation(const std::string& text) override {
    calls.push_back("information: " + text);
  }
  ChangesAnswer ShowChanges(const std::vector<std::string>& lines) override {
    calls.push_back("changes: " + std::to_string(lines.size()) + " lines");
    changesShown.push_back(lines);
    if (changesAnswers.empty()) return ChangesAnswer::CancelBackup;
    ChangesAnswer answer = changesAnswers.front();
    changesAnswers.pop_front();
    return answer;
  }
  void RestoreWindow() override { calls.push_back("restore"); }
  void ProcessMessages() override {
    ++pumps;
    if (onPump) onPump();
  }
};

}  // namespace vw::testing
