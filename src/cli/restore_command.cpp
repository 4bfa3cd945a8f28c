/*
 * Parses the restore command line and hands one RestoreRequest to the engine's RestoreVersion.
 * ReadRestoreArguments fills RestoreArguments, and RestoreCommand then checks the typed path,
 * looks up the backup item and picks the destination folder before any restore starts. The
 * destination is the item's source folder, or the --to folder when it is given. ExitStatusOf turns
 * the engine's result into the exit status and warns about existing files that were left alone. A
 * LogWriteError from the engine ends the command with kExitFailed after the host reports it.
 */
#include <cstdio>

#include "cli/commands.h"
#include "cli/item_backup.h"
#include "engine/engine_context.h"
#include "engine/long_path.h"
#include "engine/versions/restore.h"
#include "engine/versions/version_stamp.h"
#include "util/paths.h"
#include "util/result.h"

namespace vw::cli {
namespace {

// Options taken from the line; `at` and `to` stay empty when their option is absent.
struct RestoreArguments {
  std::vector<std::string> words;  // N and PATH
  std::string at, to;
  bool force = false;
};

// An option's value: the next word, or what follows "=" (`--to=DIR`).
bool TakeValue(const std::vector<std::string>& args, std::size_t& i, const std::string& option,
               std::string& value) {
  const std::string& arg = args[i];
  if (arg.rfind(option + "=", 0) == 0) {
    value = arg.substr(option.size() + 1);
    return true;
  }
  if (arg != option) return false;
  // A trailing option with no next word yields "" and moves i past the end, so the caller's loop
  // stops; "--to" then fails for an empty value.
  value = ++i < args.size() ? args[i] : "";
  return true;
}

// Options may stand before, between or after N and PATH; a failure says what the line lacks.
Result<RestoreArguments> ReadRestoreArguments(const std::vector<std::string>& args) {
  RestoreArguments read;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string value;
    if (TakeValue(args, i, "--at", value)) {
      if (!ReadVersionStamp(value)) return Error("--at needs a time as \"YYYY-MM-DD HHMMSS\"");
      read.at = value;
    } else if (TakeValue(args, i, "--to", value)) {
      if (value.empty()) return Error("--to needs a folder");
      read.to = value;
    } else if (args[i] == "--force") {
      read.force = true;
    } else if (args[i].size() > 1 && args[i][0] == '-') {
      return Error("unknown option " + args[i] + " of restore");
    } else {
      read.words.push_back(args[i]);
    }
  }
  // Exactly two words are needed, so "restore 2" or a third word both fail here.
  if (read.words.size() != 2) return Error("restore takes an item number and a path");
  return read;
}

// The warning depends on --force, but the status depends only on whether the outcome is Restored.
int ExitStatusOf(const RestoreResult& result, const RestoreArguments& read) {
  if (result.existing > 0 && !read.force)
    PrintError("existing files were left as they are; --force overwrites them");
  return result.outcome == RestoreOutcome::Restored ? kExitOk : kExitFailed;
}

}  // namespace

// "restore N PATH [--at STAMP] [--to DIR] [--force]": the mirror's copy of PATH, or the
// version kept at STAMP, back to the source folder or into DIR.
int RestoreCommand(CliContext& context) {
  const Result<RestoreArguments> arguments = ReadRestoreArguments(context.args);
  if (!arguments.ok()) return UsageError(arguments.error());
  const RestoreArguments& read = arguments.value();
  // The path's form is checked before the item is looked up, so a malformed path is reported as a
  // usage error.
  if (const Result<std::vector<std::string>> names = ReadTypedPath(read.words[1]); !names.ok())
    return UsageError(names.error());
  int status = kExitOk;
  const std::optional<ItemBackup> item = FindItemBackup(context, read.words[0], status);
  if (!item) return status;

  RestoreRequest request;
  request.place = item->place;
  request.path = read.words[1];
  request.stamp = read.at;
  request.destination = read.to.empty() ? item->source : FullPathName(read.to);
  // Set only with --to, so a restore into the source folder is told apart from one into another
  // folder.
  request.intoDestination = !read.to.empty();
  request.replace = read.force;
  if (!IsDirectory(request.destination)) {
    PrintError((read.to.empty() ? "source folder [" : "folder [") + request.destination +
               "] not available" + (read.to.empty() ? "; restore into another with --to DIR" : ""));
    return kExitFailed;
  }
  EngineContext engine{context.settings, context.log, context.host, context.state};
  // Only LogWriteError is caught here; any other exception leaves the command.
  try {
    return ExitStatusOf(RestoreVersion(engine, request), read);
  } catch (const LogWriteError& failure) {
    context.host.ReportError(failure.what());
    return kExitFailed;
  }
}

}  // namespace vw::cli
