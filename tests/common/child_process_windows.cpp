/*
 * Starts a program on Windows with each argument quoted for the C runtime's parser and an
 * environment built from this process's own plus the run's changes. Standard input comes from NUL
 * and standard output and error go to files. Wait gives the child whatever is left of run.timeout
 * since construction, terminates it with status 1 if it is still running, and caches the exit
 * status, so a later Wait or the destructor does not wait again. The outputs are read back from
 * their files on each Wait.
 */
#include <windows.h>

#include <cwctype>
#include <fstream>
#include <map>
#include <sstream>

#include "common/child_process.h"

namespace vw::testing {
namespace {

std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  // The first call only measures: with no buffer it returns how many wide characters are needed,
  // and that sizes the string for the second call.
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
  return out;
}

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                      nullptr, nullptr);
  return out;
}

std::string Contents(const std::string& path) {
  if (path.empty()) return {};
  std::ifstream in(Wide(path).c_str(), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// One argument as the C runtime's command-line parser reads it back: quoted when needed,
// backslashes doubled only before a quote.
std::wstring QuoteArgument(const std::wstring& argument) {
  // An argument with no blank, tab, newline, vertical tab or quote goes as it is. An empty one
  // still gets quotes, as "", so the parser sees an argument there.
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
    return argument;
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes matter only before a quote. back\\"slash (two backslashes, then a quote) becomes
    // back\\\\\"slash, with 2*2+1 = 5 backslashes, so the parser gives back two backslashes and a
    // literal quote.
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

// Environment names compare without regard to case on Windows.
struct NoCase {
  bool operator()(const std::wstring& a, const std::wstring& b) const {
    return _wcsicmp(a.c_str(), b.c_str()) < 0;
  }
};

// Ours with the run's changes, as the block CreateProcessW takes.
std::wstring EnvironmentBlock(const ProgramRun& run) {
  // The map keeps one entry per name regardless of case, so a run's "path" replaces an inherited
  // "Path", and it yields the names in sorted order.
  std::map<std::wstring, std::wstring, NoCase> variables;
  if (wchar_t* strings = GetEnvironmentStringsW()) {
    for (const wchar_t* entry = strings; *entry != L'\0'; entry += wcslen(entry) + 1) {
      const std::wstring text = entry;
      // Entries such as "=C:=C:\" start with "=": their name goes up to the second one.
      const std::size_t equals = text.find(L'=', 1);
      if (equals != std::wstring::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    FreeEnvironmentStringsW(strings);
  }
  for (const auto& [name, value] : run.env) {
    if (value)
      variables[Wide(name)] = Wide(*value);
    else
      variables.erase(Wide(name));
  }
  std::wstring block;
  for (const auto& [name, value] : variables) block += name + L"=" + value + L'\0';
  return block + L'\0';
}

// An inheritable handle for the child's standard output or error.
HANDLE OutputFile(const std::string& path) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  // An empty path sends the stream to the NUL device, and CREATE_ALWAYS empties a file left from
  // an earlier run. The handle is inheritable so that CreateProcessW, called with inheritance on,
  // passes it to the child.
  return CreateFileW(path.empty() ? L"NUL" : Wide(path).c_str(), GENERIC_WRITE,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                     CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

ChildProcess::ChildProcess(const ProgramRun& run) : run_(run) {
  started_ = std::chrono::steady_clock::now();
  if (run_.argv.empty()) return;
  std::wstring commandLine;
  for (const std::string& argument : run_.argv)
    commandLine += (commandLine.empty() ? L"" : L" ") + QuoteArgument(Wide(argument));
  std::wstring environment = EnvironmentBlock(run_);

  HANDLE out = OutputFile(run_.outFile);
  HANDLE err = OutputFile(run_.errFile);
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE in = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                          OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION info{};
  if (out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE &&
      CreateProcessW(Wide(run_.argv[0]).c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                     CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, environment.data(), nullptr,
                     &startup, &info)) {
    CloseHandle(info.hThread);
    process_ = info.hProcess;
  }
  // The child holds its own copies of the inherited handles, so the parent closes its own whether
  // or not the start succeeded.
  for (HANDLE h : {in, out, err})
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
}

ChildProcess::~ChildProcess() {
  if (process_ == nullptr) return;
  if (!ended_) {
    Kill();
    WaitForSingleObject(process_, INFINITE);
  }
  CloseHandle(process_);
}

bool ChildProcess::Started() const {
  return process_ != nullptr;
}

ProgramOutcome ChildProcess::Wait() {
  ProgramOutcome outcome;
  outcome.started = Started();
  if (!outcome.started) return outcome;
  if (!ended_) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        started_ + run_.timeout - std::chrono::steady_clock::now());
    // Only the time left is waited: with a 300 ms time-out and 120 ms gone it waits 180 ms. Once
    // the time is past it waits 0, which only checks whether the child has ended.
    const DWORD wait = left.count() > 0 ? static_cast<DWORD>(left.count()) : 0;
    if (WaitForSingleObject(process_, wait) == WAIT_TIMEOUT) {
      outcome.timedOut = true;
      Kill();
      // This wait makes the exit code read next that of the ended process: 1 when the kill took
      // effect.
      WaitForSingleObject(process_, INFINITE);
    }
    DWORD code = 0;
    status_ = GetExitCodeProcess(process_, &code) ? static_cast<int>(code) : -1;
    ended_ = true;
  }
  outcome.status = status_;
  outcome.out = Contents(run_.outFile);
  outcome.err = Contents(run_.errFile);
  return outcome;
}

void ChildProcess::Kill() {
  if (process_ != nullptr && !ended_) TerminateProcess(process_, 1);
}

ProgramOutcome RunProgram(const ProgramRun& run) {
  ChildProcess child(run);
  return child.Wait();
}

std::string BesideThisProgram(const std::string& fileName) {
  std::wstring self(32768, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
  self.resize(length);
  const std::size_t slash = self.find_last_of(L"\\/");
  // The folder keeps its trailing separator, and a path without any separator leaves just
  // fileName.
  return Utf8(slash == std::wstring::npos ? std::wstring() : self.substr(0, slash + 1)) + fileName;
}

}  // namespace vw::testing
