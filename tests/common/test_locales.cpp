/*
 * Makes a named locale loadable for a test. An installed locale is used as it is. Otherwise
 * localedef compiles it from the system's locale sources into `folder`, and it is loaded again
 * with LOCPATH pointing there. On Windows the answer is false with a reason. On success the caller
 * must pass `locale.locpath` on as LOCPATH whenever it is not empty.
 */
#include "common/test_locales.h"

#ifdef _WIN32

namespace vw::testing {

bool MakeTestLocale(const std::string& name, const std::string&, TestLocale& locale,
                    std::string& why) {
  locale = {name, ""};
  why = "on Windows the date formats are the user's regional settings, not a locale by name";
  return false;
}

}  // namespace vw::testing

#else

#include <locale.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "common/scoped_env.h"

namespace vw::testing {
namespace {

// Tried in a child: the C library keeps what it loads for good, which a leak checker reports.
bool Loads(const std::string& name) {
  const pid_t child = fork();
  if (child < 0) return false;
  // `_exit` skips the atexit handlers and stream flushing the child inherited from the test
  // process.
  if (child == 0) _exit(newlocale(LC_ALL_MASK, name.c_str(), static_cast<locale_t>(0)) ? 0 : 1);
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool MakeTestLocale(const std::string& name, const std::string& folder, TestLocale& locale,
                    std::string& why) {
  locale = {name, ""};
  if (Loads(name)) return true;

  // The source is the part before the first dot: de_DE.UTF-8 gives de_DE, and a name without a dot
  // is kept whole.
  const std::string source = name.substr(0, name.find('.'));
  struct stat st {};
  if (std::system("command -v localedef >/dev/null 2>&1") != 0) {
    why = "no localedef";
    return false;
  }
  if (stat(("/usr/share/i18n/locales/" + source).c_str(), &st) != 0) {
    why = "no locale source for " + source + " (package locales)";
    return false;
  }
  // Warnings about the sources answer 1; the compiled locale is usable all the same.
  const int rc = std::system(
      ("localedef -i '" + source + "' -f UTF-8 '" + folder + "/" + name + "' >/dev/null 2>&1")
          .c_str());
  // -1 means the shell could not be run at all; only an exit status above 1 counts as failure
  // here.
  if (rc == -1 || !WIFEXITED(rc) || WEXITSTATUS(rc) > 1) {
    why = "localedef could not compile " + name;
    return false;
  }
  // LOCPATH is set before the fork inside `Loads`, so the child that tries the locale inherits it.
  ScopedEnv locpath("LOCPATH", folder);
  if (!Loads(name)) {
    why = name + " does not load after compiling";
    return false;
  }
  locale.locpath = folder;
  return true;
}

}  // namespace vw::testing

#endif
