#pragma once
// The reference update server as users run it: the vaultwick-update-server executable on a
// free loopback port, serving one folder, stopped with SIGTERM when the object goes (ended on
// Windows).

#include <cstdint>
#include <memory>
#include <string>

class QProcess;

namespace vw::testing {

class ServerProcess {
 public:
  // Starts the server on `root` and reads its "Listening on ADDR:PORT" line; port() is 0
  // and error() says why when that failed.
  explicit ServerProcess(const std::string& root);
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  std::uint16_t port() const { return port_; }
  const std::string& error() const { return error_; }

 private:
  std::unique_ptr<QProcess> process_;
  std::uint16_t port_ = 0;
  std::string error_;
};

}  // namespace vw::testing
