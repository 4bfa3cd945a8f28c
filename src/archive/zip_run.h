#pragma once
// What one archive write shares between the writer and libzip's callbacks: the deflating
// jobs with their entry names, the progress count, the cancel, and the first failure that a
// callback met. With the error texts that the writer reports.

#include <zip.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "archive/deflate_pipeline.h"
#include "archive/zip_tree_writer.h"
#include "util/result.h"

namespace vw {

// libzip's text for its error code and the system's error number.
std::string ZipErrorText(int zipError, int systemError);
// The text of the archive's last error.
std::string ArchiverErrorText(zip_t* archive);
// "text (item)", or the text alone without an item.
std::string NamingItem(const std::string& text, const std::string& item);

class ZipRun {
 public:
  explicit ZipRun(const ZipTreeOptions& options) : options_(options) {}

  bool Cancelled();
  bool WasCancelled() const { return cancelled_; }
  // Adds `units` to the work done and reports the total percent with the current item.
  void Progress(std::int64_t units, const std::string& item);
  void SetTotal(std::int64_t total) { total_ = total; }
  // Keeps the first failure a callback met.
  void Fail(std::string text) {
    if (firstFailure_.ok()) firstFailure_ = Error(std::move(text));
  }
  const Status& FirstFailure() const { return firstFailure_; }

  // An exception may not unwind through libzip: a callback keeps it here, fails, and the
  // writer raises it again once libzip has returned.
  std::exception_ptr escaped;
  std::vector<DeflateJob> jobs;
  std::vector<std::string> names;  // entry name of each job
  std::vector<char> decided;       // the job's result has been taken over by this thread
  std::unique_ptr<DeflatePipeline> pipeline;

 private:
  const ZipTreeOptions& options_;
  std::int64_t total_ = 0;
  std::int64_t done_ = 0;
  bool cancelled_ = false;
  Status firstFailure_;
};

}  // namespace vw
