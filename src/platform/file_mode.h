#pragma once
// The file mode bits and their tests (S_ISDIR, S_ISLNK, S_IRWXU, S_ISUID...) under their POSIX
// names. On Windows the names the C runtime lacks are defined here.

#include <sys/stat.h>
#ifdef _WIN32
#include "platform/file_mode_windows.h"
#endif
