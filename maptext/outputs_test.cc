// Unit tests of what the records of a run keep: the inputs read, told by
// identity under any name, and the outputs, which an early ending drops
// as long as they are aside.
#include "maptext/outputs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "maptext/platform.h"
#include "tests/test_support.h"

namespace {

using OutputsTest = InFreshDirectory;

// Whether the file that `name` leads to counts as an input of this run.
bool IsInput(const char* name) {
  OutputPlace place;
  EXPECT_EQ(0, platform::FindOutputPlace(name, place));
  platform::ReleasePlace(place);
  return place.exists && IsInputOfThisRun(place.identity);
}

// One test only: the inputs remembered stay for the whole process, and a
// later test's file could take the identity of a file removed by now.
TEST_F(OutputsTest, InputsAreToldByIdentity) {
  WriteWhole("read.txt", "r");
  WriteWhole("other.txt", "o");
  platform::Handle handle = -1;
  FileIdentity identity;
  ASSERT_EQ(0, platform::OpenForReading("read.txt", handle, identity));
  ASSERT_EQ(0, platform::Close(handle));
  RememberInput(identity);
  std::filesystem::create_hard_link("read.txt", "second name.txt");
  EXPECT_TRUE(IsInput("read.txt")) << "read and closed";
  EXPECT_TRUE(IsInput("second name.txt")) << "the same file under another name";
  EXPECT_FALSE(IsInput("other.txt")) << "a file the run has not read";
  EXPECT_FALSE(IsInput("missing.txt")) << "no file of that name";
  // A volume that the platform could not tell (0) is taken for any.
  OutputPlace other;
  ASSERT_EQ(0, platform::FindOutputPlace("other.txt", other));
  platform::ReleasePlace(other);
  ASSERT_TRUE(other.exists);
  RememberInput({0, other.identity.file});
  EXPECT_TRUE(IsInput("other.txt")) << "the same file, its volume not told";
}

// An early ending drops the outputs still aside, whatever step they are
// at, and leaves those that reached their place.
TEST_F(OutputsTest, DropOutputsAsideRemovesOnlyThoseStillAside) {
  WriteWhole("flushed.txt", "earlier");
  platform::Handle handles[3] = {-1, -1, -1};
  Output outputs[3];
  const char* names[3] = {"placed.txt", "aside.txt", "flushed.txt"};
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(0, BeginOutput(outputs[i], Text(names[i]), names[i], handles[i]));
    EXPECT_EQ(OutputState::Aside, outputs[i].state);
  }
  EXPECT_GE(OutputsBegun().size(), 3u);
  const std::string asideScratch = outputs[1].scratchName;
  const std::string flushedScratch = outputs[2].scratchName;
  ASSERT_EQ(0, FlushOutput(outputs[0]));
  ASSERT_EQ(0, MoveIntoPlace(outputs[0]));
  ASSERT_EQ(0, SyncPlace(outputs[0]));
  EXPECT_EQ(OutputState::Synced, outputs[0].state);
  ASSERT_EQ(0, FlushOutput(outputs[2]));
  EXPECT_EQ(OutputState::Aside, outputs[2].state) << "durable, but still aside";
  DropOutputsAside();
  EXPECT_TRUE(std::filesystem::exists("placed.txt")) << "in place: no longer aside";
  EXPECT_FALSE(std::filesystem::exists(asideScratch));
  EXPECT_FALSE(std::filesystem::exists(flushedScratch));
  EXPECT_EQ("earlier", ReadWhole("flushed.txt"));
  EXPECT_EQ(OutputState::Dropped, outputs[1].state);
  EXPECT_EQ(OutputState::Dropped, outputs[2].state);
  EXPECT_EQ(-1, handles[1]) << "a dropped output's handle is closed";
  EXPECT_EQ(0, platform::Close(handles[0]));
  for (Output& output : outputs) ReleaseOutputPlace(output);
  ForgetOutputsOfRun();
  EXPECT_TRUE(OutputsBegun().empty());
}

}  // namespace
