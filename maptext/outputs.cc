// The life of an output, and the files a run reads.
#include "maptext/outputs.h"

#include "maptext/platform.h"

namespace {

// What the run has read, and what it (or, over many maps, the map) has
// begun.
std::vector<FileIdentity> inputsRead;
// Borrowed pointers: an Output must stay alive while listed here, because DropOutputsAside
// dereferences each one.
std::vector<Output*> outputsOfRun;

void NoteOutputOfRun(Output& output) {
  // Told by address, so a record begun a second time keeps its first position and is listed once.
  for (const Output* begun : outputsOfRun) {
    if (begun == &output) return;
  }
  outputsOfRun.push_back(&output);
}

bool IsAside(const Output& output) {
  return output.state == OutputState::Aside;
}

}  // namespace

// At worst an unknown volume writes aside an output that need not be, or
// refuses a result that is not the input.
bool SameFile(const FileIdentity& one, const FileIdentity& other) {
  // Not transitive: {volume 0, file 7} matches both {5, 7} and {9, 7}, which do not match each
  // other.
  return one.file == other.file &&
         (one.volume == other.volume || one.volume == 0 || other.volume == 0);
}

std::optional<FileIdentity> IdentityOfOutput(const char* platformName) {
  OutputPlace place;
  platform::FindOutputPlace(platformName, place);
  platform::ReleasePlace(place);
  // The error is not looked at: an identity of all zeros stands for no file and for a refused way
  // alike.
  if (place.identity.volume == 0 && place.identity.file == 0) return std::nullopt;
  return place.identity;
}

void RememberInput(const FileIdentity& identity) {
  if (identity.volume == 0 && identity.file == 0) return;
  if (IsInputOfThisRun(identity)) return;
  inputsRead.push_back(identity);
}

bool IsInputOfThisRun(const FileIdentity& identity) {
  for (const FileIdentity& input : inputsRead) {
    if (SameFile(input, identity)) return true;
  }
  return false;
}

int BeginOutput(Output& output, const ShortText& name, const char* platformName,
                platform::Handle& handle) {
  ReleaseOutputPlace(output);
  output.name = name;
  // Set before anything can fail, so that DropOutput passes over an output whose beginning failed.
  output.state = OutputState::Dropped;
  output.scratchName[0] = '\0';
  output.handle = &handle;
  int error = platform::FindOutputPlace(platformName, output.place);
  if (error == 0) {
    platform::RemoveStaleScratch(output.place);
    error = platform::CreateScratch(output.place, output.scratchName, kScratchNameSize, handle);
  }
  if (error != 0) {
    output.scratchName[0] = '\0';
    return error;
  }
  // Settled once, here: an input remembered after this call does not change the flag.
  output.replacesInput = output.place.exists && IsInputOfThisRun(output.place.identity);
  output.state = OutputState::Aside;
  NoteOutputOfRun(output);
  return 0;
}

int FlushOutput(Output& output) { return platform::Flush(*output.handle); }

int MoveIntoPlace(Output& output) {
  const int error = platform::Replace(*output.handle, output.place, output.scratchName);
  // The state stays Aside after a failed move, so DropOutput can still remove the scratch file.
  if (error != 0) return error;
  output.scratchName[0] = '\0';
  output.state = OutputState::InPlace;
  return 0;
}

int SyncPlace(Output& output) {
  bool synced = false;
  const int error = platform::SyncFolder(output.place, synced);
  if (error == 0) output.state = synced ? OutputState::Synced : OutputState::Unsynced;
  return error;
}

void DropOutput(Output& output) {
  // Makes a second call harmless, and keeps the null handle of an output never begun from being
  // dereferenced.
  if (!IsAside(output)) return;
  // Already -1 when Replace closed the handle for a move that then failed.
  if (*output.handle != -1) platform::Close(*output.handle);
  *output.handle = -1;
  // Needs the place still held, so ReleaseOutputPlace comes after the drop.
  platform::RemoveScratch(output.place, output.scratchName);
  output.scratchName[0] = '\0';
  output.state = OutputState::Dropped;
}

void DropOutputsAside() {
  for (Output* output : outputsOfRun) DropOutput(*output);
}

void MarkLeftEmpty(Output& output) { output.state = OutputState::LeftEmpty; }

void ReleaseOutputPlace(Output& output) { platform::ReleasePlace(output.place); }

const std::vector<Output*>& OutputsBegun() { return outputsOfRun; }

void ForgetOutput(Output& output) {
  DropOutput(output);
  std::erase(outputsOfRun, &output);
}

// Drops nothing itself: an output still aside would be out of reach of DropOutputsAside. The
// inputs stay remembered across maps.
void ForgetOutputsOfRun() { outputsOfRun.clear(); }
