// The test suite's setting of shorter bounds: what it gives, and every slip in
// it refused rather than leaving a test to wait the program's own bounds.
#include <gtest/gtest.h>

#include <stdexcept>

#include "connection/test_bounds.h"

using parceldb::Bound;

namespace {

// The maps are compared whole, so a bound too many fails a case just as a missing or wrong one
// does. An empty setting gives an empty map, and the order of the entries makes no difference.
TEST(TestBoundsTest, EachNameGivesItsBound) {
    const struct {
        const char* setting;
        std::map<Bound, int> bounds;
    } cases[] = {
        {"", {}},
        {"table-lock=3", {{Bound::TableLock, 3}}},
        {"read=16,run-lock=8", {{Bound::ServerRead, 16}, {Bound::RunLock, 8}}},
        {"table-lock=3,run-lock=8,turn-lease=8,read=16",
         {{Bound::TableLock, 3}, {Bound::RunLock, 8}, {Bound::ClusterTurnLease, 8}, {Bound::ServerRead, 16}}},
    };
    for (const auto& c : cases) EXPECT_EQ(parceldb::parsedTestBounds(c.setting), c.bounds) << c.setting;
}

TEST(TestBoundsTest, AnythingElseIsRefusedNamingTheVariable) {
    const struct {
        const char* setting;
        // The quoted part is the piece at fault: the whole entry if it has no equals sign, else
        // the unknown name or the bad value. A trailing comma leaves an empty last entry, hence
        // „”.
        const char* reason;
    } cases[] = {
        {"table-lock", "„table-lock” is no name=seconds"},
        {"table-lock=3,", "„” is no name=seconds"},
        {"lock=3", "no bound is called „lock”"},
        {"Table-Lock=3", "no bound is called „Table-Lock”"},
        {"table-lock=", "„” is no whole number of seconds from 1 up"},
        {"table-lock=0", "„0” is no whole number of seconds from 1 up"},
        {"table-lock=-3", "„-3” is no whole number of seconds from 1 up"},
        {"table-lock=3s", "„3s” is no whole number of seconds from 1 up"},
        {"table-lock= 3", "„ 3” is no whole number of seconds from 1 up"},
        {"table-lock=99999999999", "„99999999999” is no whole number of seconds from 1 up"},
        {"read=16,read=20", "a bound is named twice"},
    };
    for (const auto& c : cases) {
        // A setting that is accepted is recorded as a failure and the loop goes on to the
        // remaining cases; an exception of another type would end the test.
        try {
            parceldb::parsedTestBounds(c.setting);
            ADD_FAILURE() << c.setting << " was taken";
        } catch (const std::invalid_argument& error) {
            // The full text is compared, for example "PARCELDB_TEST_BOUNDS=read=16,read=20: a
            // bound is named twice".
            EXPECT_EQ(error.what(), "PARCELDB_TEST_BOUNDS=" + std::string(c.setting) + ": " + c.reason);
        }
    }
}

}  // namespace
