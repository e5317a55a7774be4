#pragma once

#include <string>

namespace parceldb::cli {

std::string helpText();
std::string versionText();
// The line after a usage error's reason.
std::string usageHint();

}  // namespace parceldb::cli
