#include <windows.h>

#include "common/file_tools.h"
#include "common/host_shell.h"
#include "common/temp_dir.h"

namespace vw::testing {

namespace {

// Wine reports a host program as ended before it has done its work: wait for the result.
template <typename Done>
bool Within10Seconds(Done done) {
  for (int waited = 0; waited < 1000; ++waited) {
    if (done()) return true;
    ::Sleep(10);
  }
  return done();
}

// The host's path of an entry that may not exist yet: its folder's host path and its name.
std::string HostOf(const std::string& path) {
  const std::size_t at = path.find_last_of("/\\");
  if (at == std::string::npos) return "";
  const std::string folder = HostPath(path.substr(0, at));
  return folder.empty() ? "" : folder + "/" + path.substr(at + 1);
}

}  // namespace

bool LinkPlanter::Plant(const std::string& to, const std::string& at) {
  const std::string hostTo = HostPath(to);
  const std::string hostAt = HostOf(at);
  if (hostTo.empty() || hostAt.empty()) return false;
  RunHostShell("ln -s " + ShellQuoted(hostTo) + " " + ShellQuoted(hostAt));
  if (!Within10Seconds([&] { return Exists(at); })) return false;
  planted_.push_back(at);
  return true;
}

bool LinkPlanter::PlantText(const std::string& text, const std::string& at) {
  const std::string hostAt = HostOf(at);
  if (hostAt.empty()) return false;
  // A dangling link is no entry wine can find: the host says when it is made.
  const TempDir scratch;
  const std::string hostScratch = HostPath(scratch.path());
  if (hostScratch.empty()) return false;
  RunHostShell("ln -s " + ShellQuoted(text) + " " + ShellQuoted(hostAt) + " && : > " +
               ShellQuoted(hostScratch + "/planted"));
  if (!Within10Seconds([&] { return Exists(scratch / "planted"); })) return false;
  planted_.push_back(at);
  return true;
}

void LinkPlanter::RemoveAll() {
  if (planted_.empty()) return;
  std::string script = "rm -f";
  for (const std::string& link : planted_) script += " " + ShellQuoted(HostOf(link));
  RunHostShell(script);
  Within10Seconds([&] {
    for (const std::string& link : planted_)
      if (Exists(link)) return false;
    return true;
  });
  planted_.clear();
}

}  // namespace vw::testing
