#pragma once
// The failure of the update client's transport layer: a closed connection, an over-long line,
// a time-out inside a file transfer, a file that cannot be written. Exchanges do not turn it
// into a message; it ends the exchange (connection closed, download flag cleared) and the
// workflow's entry points hand its text to their caller as a value.

#include <stdexcept>
#include <string>

namespace vw {

class UpdateError : public std::runtime_error {
 public:
  explicit UpdateError(const std::string& message) : std::runtime_error(message) {}
};

// The user stopped the check (Ctrl-C, closing the window, ending the program). No step of
// the check may swallow it: the whole check ends.
class UpdateAborted : public UpdateError {
 public:
  UpdateAborted() : UpdateError("Update check aborted.") {}
};

}  // namespace vw
