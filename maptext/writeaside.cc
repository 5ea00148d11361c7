// The identities of the files a run has read from, and the outputs it
// writes aside.
#include "maptext/writeaside.h"

#include "maptext/platform.h"

namespace {

constexpr int kMaxInputsRead = 16;
FileIdentity inputsRead[kMaxInputsRead];
int inputsReadCount = 0;

// An output written aside, as its text file holds it.
struct OutputAside {
  platform::Handle* handle = nullptr;
  char* scratchName = nullptr;
};

constexpr int kMaxOutputsAside = 8;
OutputAside outputsAside[kMaxOutputsAside];

// A volume of 0 is one the platform could not tell: the file alone decides
// then, which at worst writes aside an output that need not be.
bool SameFile(const FileIdentity& one, const FileIdentity& other) {
  return one.file == other.file &&
         (one.volume == other.volume || one.volume == 0 || other.volume == 0);
}

}  // namespace

void RememberInput(const FileIdentity& identity) {
  if (identity.volume == 0 && identity.file == 0) return;
  for (int i = 0; i < inputsReadCount; ++i) {
    if (SameFile(inputsRead[i], identity)) return;
  }
  if (inputsReadCount < kMaxInputsRead) inputsRead[inputsReadCount++] = identity;
}

bool IsInputOfThisRun(const FileIdentity& identity) {
  for (int i = 0; i < inputsReadCount; ++i) {
    if (SameFile(inputsRead[i], identity)) return true;
  }
  return false;
}

void RememberOutputAside(platform::Handle& handle, char* scratchName) {
  for (OutputAside& slot : outputsAside) {
    if (slot.scratchName == nullptr) {
      slot = {&handle, scratchName};
      return;
    }
  }
}

void ForgetOutputAside(const char* scratchName) {
  for (OutputAside& slot : outputsAside) {
    if (slot.scratchName == scratchName) slot = {};
  }
}

void DropOutputAside(platform::Handle handle, char* scratchName) {
  if (handle != -1) platform::Close(handle);
  platform::Remove(scratchName);
  scratchName[0] = '\0';
}

void DropOutputsAside() {
  for (const OutputAside& output : outputsAside) {
    if (output.scratchName != nullptr && output.scratchName[0] != '\0') {
      DropOutputAside(*output.handle, output.scratchName);
    }
  }
}
