// Unit tests of what the writing aside keeps across a run: the inputs read,
// told by identity under any name, and the outputs written aside, which an
// early ending removes.
#include "maptext/writeaside.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "maptext/platform.h"
#include "tests/test_support.h"

namespace {

using WriteAsideTest = InFreshDirectory;

// Whether the file that `name` leads to counts as an input of this run.
bool IsInput(const char* name) {
  OutputPlace place;
  EXPECT_EQ(0, platform::FindOutputPlace(name, place));
  return place.exists && IsInputOfThisRun(place.identity);
}

// One test only: the inputs remembered stay for the whole process, and a
// later test's file could take the identity of a file removed by now.
TEST_F(WriteAsideTest, InputsAreToldByIdentity) {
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
  ASSERT_TRUE(other.exists);
  RememberInput({0, other.identity.file});
  EXPECT_TRUE(IsInput("other.txt")) << "the same file, its volume not told";
}

TEST_F(WriteAsideTest, DropOutputsAsideRemovesOnlyThoseStillAside) {
  platform::Handle kept = -1;
  platform::Handle dropped = -1;
  char keptName[64];
  char droppedName[64];
  OutputPlace keptPlace;
  OutputPlace droppedPlace;
  ASSERT_EQ(0, platform::FindOutputPlace("kept.txt", keptPlace));
  ASSERT_EQ(0, platform::FindOutputPlace("dropped.txt", droppedPlace));
  ASSERT_EQ(0, platform::CreateScratch(keptPlace, keptName, sizeof keptName, kept));
  ASSERT_EQ(0, platform::CreateScratch(droppedPlace, droppedName, sizeof droppedName, dropped));
  const std::string keptFile = keptName;
  const std::string droppedFile = droppedName;
  RememberOutputAside(kept, keptName);
  RememberOutputAside(dropped, droppedName);
  ForgetOutputAside(keptName);
  DropOutputsAside();
  EXPECT_TRUE(std::filesystem::exists(keptFile)) << "forgotten: no longer aside";
  EXPECT_FALSE(std::filesystem::exists(droppedFile));
  EXPECT_EQ('\0', droppedName[0]) << "the name of a dropped output is emptied";
  ForgetOutputAside(droppedName);
  EXPECT_EQ(0, platform::Close(kept));
}

}  // namespace
