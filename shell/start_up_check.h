#pragma once

namespace parceldb {

class Connection;

// The start-up check, run while the main window is being built: the splash
// for about a second (unless one exists already), then the opening of the
// connection. When that fails, "Confirm" asks; returns false when it was
// answered with "&Yes" and the program is to end, true when it goes on.
bool runStartUpCheck(Connection& connection);

}  // namespace parceldb
