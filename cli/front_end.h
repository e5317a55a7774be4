#pragma once

#include "cli/invocation.h"

namespace parceldb::cli {

// Writes the warnings about option files to standard error.
void printWarnings(const Invocation& invocation);

// Runs every mode but the window: the help, the version, a usage error, the
// script and the batch run. Needs no display. Returns the exit status.
int runWithoutWindow(const Invocation& invocation);

}  // namespace parceldb::cli
