// A program for the child-process helper's own test: writes each argument after the first
// on a line of its standard output (UTF-8) and the variable VW_PROBE (or "<unset>") to its
// standard error, then exits with the first argument as its status; "sleep" sleeps a minute
// instead.
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// The arguments in UTF-8 (Windows hands main() its code page's texts).
std::vector<std::string> Arguments(int argc, char** argv) {
#ifdef _WIN32
  (void)argc;
  (void)argv;
  std::vector<std::string> args;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int i = 0; i < count; ++i) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    std::string arg(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, arg.data(), size, nullptr, nullptr);
    args.push_back(arg);
  }
  LocalFree(wide);
  // Lines end in "\n" alone, as on POSIX.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  return args;
#else
  return std::vector<std::string>(argv, argv + argc);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args = Arguments(argc, argv);
  if (args.size() < 2) return 2;
  for (std::size_t i = 2; i < args.size(); ++i) std::printf("%s\n", args[i].c_str());
  const char* probe = std::getenv("VW_PROBE");
  std::fprintf(stderr, "%s\n", probe != nullptr ? probe : "<unset>");
  std::fflush(nullptr);
  if (args[1] == "sleep") {
    std::this_thread::sleep_for(std::chrono::minutes(1));
    return 0;
  }
  return std::atoi(args[1].c_str());
}
