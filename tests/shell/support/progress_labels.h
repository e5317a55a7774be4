#pragma once

namespace parceldb::testing {

// The main window's progress lines, table step 1 first (Label9 is the warning).
inline const char* const kProgressLabels[] = {"Label1", "Label2", "Label3",  "Label4",  "Label5", "Label6",
                                              "Label7", "Label8", "Label10", "Label11", "Label12"};

}  // namespace parceldb::testing
