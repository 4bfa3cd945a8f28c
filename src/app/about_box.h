#pragma once
// Tfabout: the about box. The logo, the revision ("Rev. x.y.z (build n)", read each time the
// box is shown), a link label opening the product's web page, "Close" and "Check for Update"
// (the update window, modal; its becoming active starts a check).

#include <QDialog>

#include "app/update_desktop_actions.h"

class QLabel;

namespace vw::controls {
class TLumo_grbutton;
class TLumo_label;
}  // namespace vw::controls

namespace vw::app {

class TF_Update;

inline constexpr const char* kAboutCaption = "About VWK";
inline constexpr const char* kFailedToOpenBrowser = "Failed to open browser.";
inline constexpr const char* kLogoResource = ":/vaultwick/vaultwick-logo.svg";

class Tfabout : public QDialog {
  Q_OBJECT

 public:
  // The about box is made before the update window; hand that in with SetUpdateWindow.
  explicit Tfabout(QWidget* owner = nullptr, TF_Update* updateWindow = nullptr);

  void SetUpdateWindow(TF_Update* updateWindow) { updateWindow_ = updateWindow; }
  void SetDesktopActions(DesktopActions actions) { desktop_ = std::move(actions); }
  int ShowModal() { return exec(); }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void OpenProductPage();
  void CheckForUpdate();

  QLabel* logo_ = nullptr;
  controls::TLumo_label* revision_ = nullptr;
  controls::TLumo_label* link_ = nullptr;
  controls::TLumo_grbutton* close_ = nullptr;
  controls::TLumo_grbutton* checkForUpdate_ = nullptr;
  TF_Update* updateWindow_ = nullptr;
  DesktopActions desktop_ = DesktopActions::Real();
};

}  // namespace vw::app
