#pragma once
// Deflates the files of an archive on worker threads, so every core compresses while the
// writer decides, entry by entry in order, how each one goes into the archive.
//
// Each job ends deflated, or stored when deflate does not shrink the file. Deflated bytes
// stay in memory up to a limit and go to one unnamed temporary file beyond it, so a large
// tree never has to fit in memory. Stored files are read again by the writer.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "util/result.h"
#include "util/unique_fd.h"

namespace vw {

struct SpillSegment {
  std::int64_t offset = 0;
  std::int64_t length = 0;
};

struct DeflateJob {
  std::string path;
  std::int64_t plannedSize = 0;
  bool storeAsIs = false;  // a stored suffix: never deflated

  // Results, valid once the job is finished.
  enum class Failure { None, Open, Read, Spill };
  Failure failure = Failure::None;
  int errorNumber = 0;  // errno of the failure
  bool stored = false;  // the writer reads the file itself
  std::uint32_t crc = 0;
  std::int64_t size = 0;
  std::int64_t compressedSize = 0;
  std::vector<unsigned char> data;     // the deflated bytes, when held in memory
  std::vector<SpillSegment> segments;  // or their pieces in the spill file, in order
};

class DeflatePipeline {
 public:
  DeflatePipeline(std::vector<DeflateJob>& jobs, int level, unsigned threads);
  ~DeflatePipeline();  // stops and joins the workers
  DeflatePipeline(const DeflatePipeline&) = delete;
  DeflatePipeline& operator=(const DeflatePipeline&) = delete;

  void Start();
  void Stop();

  // Waits up to `timeout` for job `index` to finish; true when it has.
  bool WaitFor(std::size_t index, std::chrono::milliseconds timeout);
  // The writer has copied job `index`: frees its bytes (its results stay readable).
  void Release(std::size_t index);
  // Reads `size` bytes of the spill file at `offset`; a failure carries its errno as code.
  Status ReadSpill(std::int64_t offset, unsigned char* data, std::size_t size) const;

 private:
  void Work();
  void Process(DeflateJob& job);
  // Both fail with the errno of the spill file as code.
  Status Keep(DeflateJob& job, std::vector<unsigned char>& packed, std::size_t length);
  Status Spill(DeflateJob& job, const unsigned char* data, std::size_t length);

  std::vector<DeflateJob>& jobs_;
  std::vector<char> done_;
  int level_;
  unsigned threadCount_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t next_ = 0;
  std::atomic<bool> stop_{false};

  std::atomic<std::int64_t> heldBytes_{0};
  std::mutex spillMutex_;
  UniqueFd spill_;
  int spillError_ = 0;
  std::int64_t spillEnd_ = 0;
};

}  // namespace vw
