/*
 * Builds the error texts the archive writer reports and keeps a run's cancel flag and progress
 * count.
 */
#include "archive/zip_run.h"

#include <algorithm>

namespace vw {

std::string ZipErrorText(int zipError, int systemError) {
  zip_error_t error;
  zip_error_init(&error);
  zip_error_set(&error, zipError, systemError);
  // The text is copied before zip_error_fini releases the error.
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

std::string ArchiverErrorText(zip_t* archive) {
  return zip_error_strerror(zip_get_error(archive));
}

std::string NamingItem(const std::string& text, const std::string& item) {
  return item.empty() ? text : text + " (" + item + ")";
}

bool ZipRun::Cancelled() {
  // Once the cancel callback answers true, it is not asked again.
  if (!cancelled_ && options_.cancelled && options_.cancelled()) cancelled_ = true;
  return cancelled_;
}

void ZipRun::Progress(std::int64_t units, const std::string& item) {
  done_ += units;
  int percent =
      total_ > 0 ? static_cast<int>(std::min<std::int64_t>(100, done_ * 100 / total_)) : 0;
  if (options_.progress) options_.progress(percent, item);
}

}  // namespace vw
