// Times the archive writer on one folder: archive_bench ARCHIVE ROOT [THREADS]
// Prints "seconds size" of the run; the archive is created or brought up to date.
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "archive/zip_tree_writer.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: archive_bench ARCHIVE ROOT [THREADS]\n");
    return 2;
  }
  vw::ZipTreeOptions options;
  options.level = 6;
  if (argc > 3) options.threads = static_cast<unsigned>(std::atoi(argv[3]));
  auto start = std::chrono::steady_clock::now();
  const vw::Status written = vw::ZipFolderTree(argv[1], argv[2], options);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!written.ok()) {
    std::fprintf(stderr, "archive failed: %s\n", written.error().c_str());
    return 1;
  }
  struct stat st {};
  stat(argv[1], &st);
  std::printf("%.3f %lld\n", seconds, static_cast<long long>(st.st_size));
  return 0;
}
