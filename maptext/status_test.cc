// Unit tests of the run-time failure line.
#include "maptext/status.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FormatFailureLine, Cases) {
  const struct Row {
    int code;
    FailureSite site;
    // Signed, so a row can hold -1: as unsigned it is 0xFFFFFFFF, whose low 16 bits print as FFFF.
    int platformError;
    std::string line;
    const char* why;
  } rows[] = {
      {2, FailureSite::OpenForReading, 2, "Runtime error 002 at 0001:0002.\r\n",
       "three digits with leading zeros"},
      {42, FailureSite::Reading, 42, "Runtime error 042 at 0003:002A.\r\n",
       "upper-case hexadecimal digits"},
      {106, FailureSite::IntegerAnswer, 0, "Runtime error 106 at 0007:0000.\r\n",
       "no platform error"},
      {101, FailureSite::Writing, 0x12345, "Runtime error 101 at 0004:2345.\r\n",
       "the low 16 bits of a larger error number"},
      {5, FailureSite::Replacing, -1, "Runtime error 005 at 0006:FFFF.\r\n",
       "a negative error number by its low 16 bits"},
      {255, FailureSite::Closing, 0xBEEF, "Runtime error 255 at 0005:BEEF.\r\n",
       "the highest code and four hexadecimal digits"},
  };
  for (const Row& row : rows) {
    // The rows share one expectation, so this tells in a failure message which of them broke.
    SCOPED_TRACE(row.why);
    // Must have exactly this size: the parameter is a reference to an array, and another length
    // would not compile.
    char line[kFailureLineLength];
    const int length = FormatFailureLine(row.code, row.site, row.platformError, line);
    // No NUL ends the line, so the string is built from the returned length, which the comparison
    // thereby checks too.
    EXPECT_EQ(row.line, std::string(line, static_cast<size_t>(length)));
  }
}

}  // namespace
