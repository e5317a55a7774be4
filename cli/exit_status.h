#pragma once

namespace parceldb::cli {

inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;  // the connection or the run failed, or nothing was done
inline constexpr int kExitUsage = 2;   // bad usage: nothing was tried
// --check, as monitoring plugins read it: 0 everything matches, 1 something
// differs, 3 it could not check (see inspection/check_output.h).
inline constexpr int kExitNotChecked = 3;

}  // namespace parceldb::cli
