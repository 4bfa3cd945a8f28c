#pragma once
// AboutBox: the about box. The logo, the revision ("Rev. x.y.z (build n)", read each time the
// box is shown), a link label opening the product's web page, "Close" and "Check for Update"
// (the update window, modal; its becoming active starts a check).

#include <QDialog>

#include "app/update_desktop_actions.h"

class QLabel;

namespace vw::controls {
class GradientButton;
class StyledLabel;
}  // namespace vw::controls

namespace vw::app {

class UpdateWindow;

inline constexpr const char* kAboutCaption = "About VWK";
inline constexpr const char* kFailedToOpenBrowser = "Failed to open browser.";

class AboutBox : public QDialog {
  Q_OBJECT

 public:
  // The about box is made before the update window; hand that in with SetUpdateWindow.
  explicit AboutBox(QWidget* owner = nullptr, UpdateWindow* updateWindow = nullptr);

  void SetUpdateWindow(UpdateWindow* updateWindow) { updateWindow_ = updateWindow; }
  void SetDesktopActions(DesktopActions actions) { desktop_ = std::move(actions); }
  int ShowModal() { return exec(); }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void OpenProductPage();
  void CheckForUpdate();

  QLabel* logo_ = nullptr;
  controls::StyledLabel* revision_ = nullptr;
  controls::StyledLabel* link_ = nullptr;
  controls::GradientButton* close_ = nullptr;
  controls::GradientButton* checkForUpdate_ = nullptr;
  UpdateWindow* updateWindow_ = nullptr;
  DesktopActions desktop_ = DesktopActions::Real();
};

}  // namespace vw::app
