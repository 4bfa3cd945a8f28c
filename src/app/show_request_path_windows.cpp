#include <windows.h>

#include "app/show_request.h"

namespace vw::app {

// Pipe names are machine-wide: the session and the user keep two users' copies apart (the
// pipe itself admits only its owner, so another user's pipe of the same name answers nothing).
QString ShowRequestSocketPath() {
  DWORD session = 0;
  if (!::ProcessIdToSessionId(::GetCurrentProcessId(), &session)) return {};
  wchar_t user[257];
  DWORD length = sizeof user / sizeof user[0];
  if (!::GetUserNameW(user, &length) || length == 0) return {};
  QString name = QString::fromWCharArray(user, static_cast<int>(length - 1));
  name.replace(QLatin1Char('\\'), QLatin1Char('_'));
  return QStringLiteral("VaultwickInstance.%1.%2").arg(session).arg(name);
}

}  // namespace vw::app
