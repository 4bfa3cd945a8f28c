// vaultwick-cli: runs the backup items headless, for scripts, cron and benchmarks.
#include <cstdio>

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  std::fprintf(stderr, "usage: vaultwick-cli [--data-dir DIR] [--yes] COMMAND\n");
  return 2;
}
