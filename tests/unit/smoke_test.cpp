/*
 * Feeds an empty module through the checker in memory.
 */
#include <gtest/gtest.h>

#include "driver.h"

TEST(Smoke, CleanModule) {
  const CheckOutcome r = CheckSource("MODULE m; BEGIN END m;");
  // Exact match, trailing CRLF included.
  EXPECT_EQ(r.output, "Done, no syntax errors detected...\r\n");
  EXPECT_EQ(r.exitStatus, 0);
}
