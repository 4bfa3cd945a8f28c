// vaultwick-update-server: serves the files of one folder to the update client.
#ifdef _WIN32
// winsock2.h first: windows.h would bring the old winsock.h.
#include <winsock2.h>

#include <windows.h>
#else
#include <signal.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "update_server.h"

namespace {

void Usage() {
  std::cerr << "usage: vaultwick-update-server --root DIR [--port N] [--header TEXT]\n"
               "                               [--bind ADDRESS] [--max-connections N]\n"
               "                               [--idle-timeout SECONDS]\n"
               "Serves the files of DIR; the build number of NAME is read from NAME.build.\n"
               "Listens on 127.0.0.1 unless --bind says otherwise; --port 0 picks a free port.\n";
}

#ifdef _WIN32
// Set by Ctrl-C, Ctrl-Break or the console closing; main waits for it.
HANDLE stopEvent = nullptr;

// Returning TRUE marks the event as handled, so for Ctrl-C and Ctrl-Break the default handler that
// ends the process does not run and main gets to call Stop.
BOOL WINAPI OnConsoleStop(DWORD) {
  ::SetEvent(stopEvent);
  return TRUE;
}
#endif

// Accepts only base-10 text that strtol consumes to its end and that lies in [min, max]: "8080"
// passes, "80x" stops at 'x', and "" fails the empty check; value is written even on failure.
bool ParseNumber(const std::string& text, long min, long max, long& value) {
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 10);
  return !text.empty() && *end == '\0' && value >= min && value <= max;
}

}  // namespace

int main(int argc, char** argv) {
  vw::update_server::ServerOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Every option takes a value, so a last argument with nothing after it is a usage error; a
    // repeated option keeps its last value.
    if (i + 1 >= argc) {
      Usage();
      return 2;
    }
    const std::string value = argv[++i];
    long number = 0;
    if (arg == "--root") {
      options.root = value;
    } else if (arg == "--header") {
      options.header = value;
    } else if (arg == "--bind") {
      options.bindAddress = value;
    } else if (arg == "--port" && ParseNumber(value, 0, 65535, number)) {
      options.port = static_cast<std::uint16_t>(number);
    } else if (arg == "--max-connections" && ParseNumber(value, 1, 10000, number)) {
      options.maxConnections = static_cast<std::size_t>(number);
    } else if (arg == "--idle-timeout" && ParseNumber(value, 1, 3600, number)) {
      options.idleTimeout = std::chrono::seconds(number);
    } else {
      Usage();
      return 2;
    }
  }
  if (options.root.empty()) {
    Usage();
    return 2;
  }

#ifdef _WIN32
  stopEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (stopEvent == nullptr || !::SetConsoleCtrlHandler(OnConsoleStop, TRUE)) {
    std::cerr << "vaultwick-update-server: cannot watch for Ctrl-C\n";
    return 1;
  }
#else
  // Block the stop signals before any thread starts, then wait for one here.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // New threads inherit this mask, so SIGINT and SIGTERM stay pending for sigwait below instead of
  // ending the process or landing on a server thread.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
#endif

  vw::update_server::UpdateServer server(options);
  if (const vw::Status started = server.Start(); !started.ok()) {
    std::cerr << "vaultwick-update-server: " << started.error() << "\n";
    return 1;
  }
  // Port() is read after Start, so with --port 0 this prints the port the system picked.
  std::cout << "Listening on " << options.bindAddress << ":" << server.Port() << std::endl;
#ifdef _WIN32
  ::WaitForSingleObject(stopEvent, INFINITE);
#else
  int received = 0;
  sigwait(&stopSignals, &received);
#endif
  server.Stop();
  return 0;
}
