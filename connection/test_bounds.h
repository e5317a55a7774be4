#pragma once

#include <map>
#include <string_view>

namespace parceldb {

// The program's bounds on its waits that a test may shorten.
enum class Bound { TableLock, RunLock, ClusterTurnLease, ServerRead };

// For the test suite alone: the environment variable PARCELDB_TEST_BOUNDS,
// read once per process, gives some bounds shorter values, so that a test of
// a wait need not last the program's own bound. It holds name=seconds pairs
// separated by commas, e.g. "table-lock=3,run-lock=8,turn-lease=8,read=16"
// (whole seconds, at least 1, never more than the program's own). No option
// file and no command-line option reaches it; absent, every bound is the
// program's own. A setting that says anything else throws
// std::invalid_argument when a bound is first asked for: a slip in a test's
// setting ends that test rather than leaving it to wait the full bounds.
// The read bound must stay above the lock waits, as the program's own does,
// or a wait ends in a lost connection instead of the server's message. The
// statements and the counting notices use the shorter bounds; the fixed
// messages that name a bound keep naming the program's own.

// `programSeconds`, or the shorter value PARCELDB_TEST_BOUNDS gives `bound`.
int boundSeconds(Bound bound, int programSeconds);

// The values a setting gives, by bound.
std::map<Bound, int> parsedTestBounds(std::string_view setting);

}  // namespace parceldb
