/*
 * Puts the socket at a fixed file name in the instance lock's folder, or returns empty when there
 * is none.
 */
#include "app/show_request.h"
#include "desktop/process_limit.h"

namespace vw::app {

QString ShowRequestSocketPath() {
  const std::string folder = SingleInstanceLock::LockFolder();
  return folder.empty() ? QString() : QString::fromStdString(folder + "/VaultwickInstance.socket");
}

}  // namespace vw::app
