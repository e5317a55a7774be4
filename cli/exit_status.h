#pragma once

namespace parceldb::cli {

inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;  // the connection or the run failed, or nothing was done
inline constexpr int kExitUsage = 2;   // bad usage: nothing was tried

}  // namespace parceldb::cli
