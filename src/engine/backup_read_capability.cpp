/*
 * Raises CAP_DAC_READ_SEARCH into the effective set when it is permitted, then judges success only
 * by a fresh read of the process's capabilities.
 */
#include "engine/backup_read_capability.h"

#include <sys/capability.h>

#include <cerrno>
#include <cstring>

namespace vw {

Status EnableBackupReadCapability() {
  cap_t caps = cap_get_proc();
  if (!caps) return Error(std::strerror(errno));
  cap_value_t value = CAP_DAC_READ_SEARCH;
  cap_flag_value_t permitted = CAP_CLEAR;
  cap_get_flag(caps, value, CAP_PERMITTED, &permitted);
  if (permitted == CAP_SET && cap_set_flag(caps, CAP_EFFECTIVE, 1, &value, CAP_SET) == 0)
    cap_set_proc(caps);
  cap_free(caps);
  // Rereading catches a refused cap_set_proc, whose result is ignored, and counts a capability
  // that was effective already.
  caps = cap_get_proc();
  if (!caps) return Error(std::strerror(errno));
  cap_flag_value_t effective = CAP_CLEAR;
  cap_get_flag(caps, value, CAP_EFFECTIVE, &effective);
  cap_free(caps);
  if (effective == CAP_SET) return {};
  return Error(permitted == CAP_SET ? "CAP_DAC_READ_SEARCH could not be raised"
                                    : "CAP_DAC_READ_SEARCH is not permitted to this process");
}

}  // namespace vw
