// Unit tests of the rescaling arithmetic: the linear mapping of one
// elevation from the existing range onto the new one.
#include "elevation/rescale.h"

#include <gtest/gtest.h>

namespace {

TEST(RescaleElevation, Cases) {
  const struct Row {
    int16_t value;
    ElevationRange existing;
    ElevationRange target;
    int16_t expected;
    const char* why;
  } rows[] = {
      {5, {0, 10}, {0, 100}, 50, "a plain widening"},
      {1, {0, 2}, {0, 1}, 1, "0.5 rounds away from zero"},
      {1, {0, 2}, {-1, 0}, 0, "the step 0.5 is rounded up before the minimum -1 is added"},
      {3, {0, 8}, {0, 3}, 1, "1.125 rounds down"},
      {7, {0, 10}, {0, 45}, 31, "7 x 45 / 10 is 31.499999999999996 in doubles"},
      {5, {0, 10}, {-20000, 20000}, 0, "a new width of 40000 does not wrap"},
      {10, {0, 10}, {-20000, 20000}, 20000, "the top of a wide range"},
      {4, {4, 4}, {-3, 9}, -3, "zero width: the new minimum"},
      {-25536, {3, 5}, {-20000, 20000}, -12416,
       "far below the range: -20000 - 510780000, taken in 16 bits"},
      {-32768, {32766, 32767}, {-32768, 32767}, 32766,
       "-32768 outside 32766 - 32767: -32768 - 4294770690, taken in 16 bits"},
      {10, {10, 20}, {10, 20}, 10, "equal ranges give the value itself"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(row.expected, RescaleElevation(row.value, row.existing, row.target));
  }
}

}  // namespace
