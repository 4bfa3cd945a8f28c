// File records as text ("path|time|size|attributes|") and the detailed listing entries of the
// archive folder: any text is read or refused without harm, and a record written by the
// inventory reads back to the same path, size and time (to the millisecond).
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

#include "engine/file_inventory.h"
#include "engine/file_record.h"
#include "util/dir_listing.h"

namespace {

void Check(bool condition, const char* what, const std::string& text) {
  if (!condition) {
    std::fprintf(stderr, "file_record_fuzzer: %s: \"%s\"\n", what, text.c_str());
    abort();
  }
}

// 1900-01-01 and 9999-12-31 23:59:59.999 UTC in milliseconds since 1970: the file times a
// record's day number holds.
constexpr std::int64_t kFirstMs = -2208988800000LL;
constexpr std::int64_t kLastMs = 253402300799999LL;

void ReadText(const std::string& text) {
  const std::string path = vw::RecordPath(text);
  Check(text.compare(0, path.size(), path) == 0, "path is not the record's beginning", text);
  vw::RecordTime(text);
  vw::RecordSize(text);

  const vw::Result<vw::DetailItem> item = vw::ReadDetailItem(text, '|');
  if (item.ok())
    Check(item.value().path == text.substr(0, text.find('|')), "detail path is not the first field",
          text);
  else
    Check(item.error().rfind("Internal error:\r", 0) == 0, "detail error without its text", text);

  vw::FileInventory inventory;
  (void)inventory.AddRecordText(text);  // any text: only that it is read safely counts here
}

void WriteAndRead(const std::string& path, std::int64_t timeMs, std::int64_t size,
                  std::uint32_t attributes) {
  vw::FileInventory written;
  if (!written.Add(path, timeMs, size, attributes)) return;
  const std::string record = written.RecordText(0);
  Check(vw::RecordPath(record) == path, "path changed", record);
  Check(vw::RecordSize(record) == size, "size changed", record);

  vw::FileInventory read;
  Check(read.AddRecordText(record), "record not read back", record);
  Check(read.Count() == 1 && read.RelativePath(0) == path, "path changed in the inventory", record);
  Check(read.Size(0) == size, "size changed in the inventory", record);
  const std::int64_t drift = read.TimeMs(0) - timeMs;
  Check(drift >= -1 && drift <= 1, "time changed by more than a millisecond", record);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Local day numbers: a zone without daylight saving makes every local time one instant.
  setenv("TZ", "UTC", 1);
  tzset();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  const std::string path = data.ConsumeRandomLengthString(1024);
  const std::int64_t timeMs = data.ConsumeIntegralInRange(kFirstMs, kLastMs);
  const std::int64_t fileSize = data.ConsumeIntegral<std::int64_t>();
  const std::uint32_t attributes = data.ConsumeIntegral<std::uint16_t>();
  WriteAndRead(path, timeMs, fileSize, attributes);
  ReadText(data.ConsumeRemainingBytesAsString());
  return 0;
}
