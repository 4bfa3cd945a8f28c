// A second copy for the single-instance test: "check NAME" exits 1 when another copy holds
// NAME and 0 when it could take it; "hold NAME" takes it, writes "held" and waits to be killed.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "desktop/process_limit.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  vw::SingleInstanceLock limit(argv[2]);
  const bool another = limit.HeldByAnother();
  if (std::string(argv[1]) == "check") return another ? 1 : 0;
  if (another) return 1;
  std::printf("held\n");
  std::fflush(stdout);
  std::this_thread::sleep_for(std::chrono::minutes(1));  // never outlives a failed test long
  return 0;
}
