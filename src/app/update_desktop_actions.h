#pragma once
// What the update window and the about box ask of the desktop: opening a file, a folder or a
// web page with the desktop's default handler, and ending the program. Tests replace them.

#include <QUrl>
#include <functional>

namespace vw::app {

struct DesktopActions {
  // True when the desktop's default handler took the address.
  std::function<bool(const QUrl& url)> openUrl;
  // Ends the event loop without the close events a quit sends, so the main window asks
  // nothing; the windows are then destroyed normally.
  std::function<void()> endApplication;

  // QDesktopServices::openUrl and QCoreApplication::exit(0).
  static DesktopActions Real();
};

}  // namespace vw::app
