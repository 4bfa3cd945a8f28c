#pragma once
// The data of one added file as libzip reads it while it writes the archive: the deflated
// bytes from the pipeline, or the file itself when it is stored. Each read counts toward the
// write's progress and sees its cancel.

#include <zip.h>

#include <cstddef>

#include "archive/zip_run.h"

namespace vw {

// A libzip source for job `job` of `run`, or null (nothing to free) when libzip refuses one.
zip_source_t* MakeJobSource(zip_t* archive, ZipRun& run, std::size_t job);

// libzip's cancel callback, with the ZipRun as its state.
int CancelCallback(zip_t* archive, void* state);

}  // namespace vw
