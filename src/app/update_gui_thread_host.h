#pragma once
// An update host for a check that runs on a worker thread: every call is carried out by the
// window's host on the window's thread. Log lines and progress are posted in order; boxes and
// the opening of files wait for their answer. Called on the window's thread itself, a call
// goes straight through.

#include <QObject>
#include <QThread>
#include <functional>
#include <future>
#include <memory>

#include "update/update_host.h"

namespace vw::app {

class UpdateGuiThreadHost final : public UpdateHost {
 public:
  // `target` lives as long as `context`; posted calls for a destroyed context are dropped,
  // so whoever owns both must let a running check end before destroying them.
  UpdateGuiThreadHost(QObject& context, UpdateHost& target) : context_(context), target_(target) {}

  void ClearUpdateLog() override {
    Post([](UpdateHost& t) { t.ClearUpdateLog(); });
  }
  void AppendUpdateLogLine(const std::string& line) override {
    Post([line](UpdateHost& t) { t.AppendUpdateLogLine(line); });
  }
  void ScrollUpdateLogToBottom() override {
    Post([](UpdateHost& t) { t.ScrollUpdateLogToBottom(); });
  }
  void SetProgressMaximum(std::int64_t maximum) override {
    Post([maximum](UpdateHost& t) { t.SetProgressMaximum(maximum); });
  }
  void SetProgressPosition(std::int64_t position) override {
    Post([position](UpdateHost& t) { t.SetProgressPosition(position); });
  }
  void SetProgressCaption(const std::string& caption) override {
    Post([caption](UpdateHost& t) { t.SetProgressCaption(caption); });
  }
  bool Confirm(const std::string& text) override {
    return Call([text](UpdateHost& t) { return t.Confirm(text); });
  }
  void ShowError(const std::string& text) override {
    Call([text](UpdateHost& t) {
      t.ShowError(text);
      return true;
    });
  }
  void ShowInformation(const std::string& text) override {
    Call([text](UpdateHost& t) {
      t.ShowInformation(text);
      return true;
    });
  }
  bool OpenFile(const std::string& file, const std::string& workingFolder) override {
    return Call([file, workingFolder](UpdateHost& t) { return t.OpenFile(file, workingFolder); });
  }
  bool OpenFolder(const std::string& folder) override {
    return Call([folder](UpdateHost& t) { return t.OpenFolder(folder); });
  }
  void TerminateApplication() override {
    Post([](UpdateHost& t) { t.TerminateApplication(); });
  }
  // The window's thread runs its own event loop; nothing to pump from here.
  void ProcessMessages() override {}

 private:
  bool OnWindowThread() const { return QThread::currentThread() == context_.thread(); }

  void Post(std::function<void(UpdateHost&)> call) {
    if (OnWindowThread()) {
      call(target_);
      return;
    }
    UpdateHost* target = &target_;
    QMetaObject::invokeMethod(
        &context_, [target, call = std::move(call)] { call(*target); }, Qt::QueuedConnection);
  }

  bool Call(std::function<bool(UpdateHost&)> call) {
    if (OnWindowThread()) return call(target_);
    auto answer = std::make_shared<std::promise<bool>>();
    std::future<bool> result = answer->get_future();
    UpdateHost* target = &target_;
    QMetaObject::invokeMethod(
        &context_, [target, answer, call = std::move(call)] { answer->set_value(call(*target)); },
        Qt::QueuedConnection);
    return result.get();
  }

  QObject& context_;
  UpdateHost& target_;
};

}  // namespace vw::app
