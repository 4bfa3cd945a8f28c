/*
 * Fills DesktopActions with the real desktop calls; the exit call only makes the event loop return
 * 0.
 */
#include "app/update_desktop_actions.h"

#include <QCoreApplication>
#include <QDesktopServices>

namespace vw::app {

DesktopActions DesktopActions::Real() {
  DesktopActions actions;
  actions.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  actions.endApplication = [] { QCoreApplication::exit(0); };
  return actions;
}

}  // namespace vw::app
