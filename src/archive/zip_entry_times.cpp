/*
 * Writes and reads an entry's modification time in two forms: the DOS time libzip keeps, and an
 * extended-timestamp extra field holding a signed 32-bit Unix time in little-endian order.
 * DescribeEntry writes both, plus the mode bits, as attributes. NewerThanEntry reads the time
 * back, preferring the extra field, to decide whether a file must replace its entry.
 */
#include "archive/zip_entry_times.h"

#include <cstdint>

namespace vw {
namespace {

constexpr zip_uint16_t kExtendedTimestampId = 0x5455;
constexpr zip_uint32_t kDosFolderAttribute = 0x10;

// The time of an entry as the archive holds it, in seconds: the extended timestamp when there
// is one, else the DOS time (even seconds only).
bool EntryTime(zip_t* archive, zip_uint64_t index, std::int64_t& seconds, bool& dosOnly) {
  // The central directory's copy is tried before the local header's.
  for (zip_flags_t where : {ZIP_FL_CENTRAL, ZIP_FL_LOCAL}) {
    zip_uint16_t length = 0;
    const zip_uint8_t* field =
        zip_file_extra_field_get_by_id(archive, index, kExtendedTimestampId, 0, &length, where);
    // Byte 0 holds flags; bit 0 means a modification time follows in bytes 1–4. A shorter field,
    // or one without that bit, falls through.
    if (field && length >= 5 && (field[0] & 1)) {
      std::uint32_t raw = field[1] | (field[2] << 8) | (field[3] << 16) |
                          (static_cast<std::uint32_t>(field[4]) << 24);
      // The cast through int32 makes times before 1970 come back negative.
      seconds = static_cast<std::int32_t>(raw);
      dosOnly = false;
      return true;
    }
  }
  zip_stat_t st;
  zip_stat_init(&st);
  // Without the field and without a valid stat time, the caller counts the file as newer.
  if (zip_stat_index(archive, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_MTIME)) return false;
  seconds = st.mtime;
  dosOnly = true;
  return true;
}

}  // namespace

bool NewerThanEntry(zip_t* archive, zip_uint64_t index, const TreeEntry& file) {
  std::int64_t seconds = 0;
  bool dosOnly = false;
  if (!EntryTime(archive, index, seconds, dosOnly)) return true;
  std::int64_t fileSeconds = file.mtime.tv_sec;
  // DOS times have two-second resolution. Against an entry at 100, a file at 101 is not newer, but
  // one at 102 is.
  return dosOnly ? fileSeconds - seconds >= 2 : fileSeconds > seconds;
}

// Sets the times and attributes every entry of ours carries.
bool DescribeEntry(zip_t* archive, zip_uint64_t index, const TreeEntry& entry) {
  if (zip_file_set_mtime(archive, index, entry.mtime.tv_sec, 0) != 0) return false;
  // Any earlier field is removed first, so a replaced entry ends up with just one timestamp field.
  zip_file_extra_field_delete_by_id(archive, index, kExtendedTimestampId, ZIP_EXTRA_FIELD_ALL,
                                    ZIP_FL_CENTRAL | ZIP_FL_LOCAL);
  std::int64_t seconds = entry.mtime.tv_sec;
  // Times outside the signed 32-bit range carry only the DOS time.
  if (seconds >= INT32_MIN && seconds <= INT32_MAX) {
    auto raw = static_cast<std::uint32_t>(static_cast<std::int32_t>(seconds));
    const zip_uint8_t field[5] = {
        1, static_cast<zip_uint8_t>(raw), static_cast<zip_uint8_t>(raw >> 8),
        static_cast<zip_uint8_t>(raw >> 16), static_cast<zip_uint8_t>(raw >> 24)};
    if (zip_file_extra_field_set(archive, index, kExtendedTimestampId, ZIP_EXTRA_FIELD_NEW, field,
                                 sizeof field, ZIP_FL_CENTRAL | ZIP_FL_LOCAL) != 0)
      return false;
  }
  // The mode bits go in the high 16 bits; the low byte holds DOS attributes, here only the folder
  // bit.
  zip_uint32_t attributes = (static_cast<zip_uint32_t>(entry.mode) & 0xFFFFu) << 16;
  if (entry.isFolder) attributes |= kDosFolderAttribute;
  return zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_UNIX, attributes) == 0;
}

}  // namespace vw
