// The life of an output, in one place. An output is never written where
// its result goes: it is written under a scratch name beside the file it
// replaces and put in place only when it is complete, so that whoever
// opens that file finds the earlier one or the whole result.
//
//   BeginOutput      the place found and checked, the scratch file made
//        |
//        v
//      Aside ------------------------------- DropOutput (every ending
//        |  written out, FlushOutput:            before the move, and a
//        |  on the disk                          refusal whose output
//        |  MoveIntoPlace                        would replace its input)
//        v                                         |
//     InPlace --- SyncPlace ---> Synced            v
//        |                                      Dropped: the earlier file
//        '--- its folder cannot be synced ---> Unsynced      as it was, or none
//
//   An output emptied and moved into place (a refused map, so that no
//   earlier result is taken for the run's) ends as LeftEmpty.
//
// Every ending reads these records for what it says of the outputs. The
// files a run reads are kept here too: a result that takes the place of
// one of them must not be emptied by a refusal.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "maptext/platform_types.h"
#include "maptext/text.h"

enum class OutputState : uint8_t {
  Dropped,    // not begun, or its scratch file removed: the earlier file is as it was
  Aside,      // written under its scratch name, and made durable there before its move
  InPlace,    // moved into place; its folder's entry not yet durable
  Synced,     // its folder synced too: the run's result, safe from a power cut
  Unsynced,   // in place, but its folder cannot be synced
  LeftEmpty,  // an empty file put in place
};

// One output of the run.
struct Output {
  ShortText name;  // as the program gives it
  OutputState state = OutputState::Dropped;
  OutputPlace place;                        // where the result goes
  char scratchName[kScratchNameSize] = {};  // the file written, while it is aside
  platform::Handle* handle = nullptr;       // the handle it is written through, where its text file holds it
  bool replacesInput = false;               // the result takes the place of a file the run read
};

// Whether two identities are of one file. A volume of 0 is one that the
// platform could not tell: the file alone decides then.
bool SameFile(const FileIdentity& one, const FileIdentity& other);

// The identity of the file that an output named `platformName` would
// take the place of, found by the same walk and the same rule as its
// place: nothing under the name is opened, and no link is followed that
// the output would not follow. None when there is no such file, or when
// the way to it is refused.
std::optional<FileIdentity> IdentityOfOutput(const char* platformName);

// Keeps the identity of a file that the run reads from. An identity that
// the platform could not tell (all zero) is not kept.
void RememberInput(const FileIdentity& identity);

// Whether the file of `identity` is one that the run has read from, open
// or closed by now.
bool IsInputOfThisRun(const FileIdentity& identity);

// Begins `output` for the name `name` (a C string for the platform),
// written through `handle`: finds and checks its place, removes what
// killed runs left there, and creates the scratch file, which makes it
// Aside and one of the run's outputs. Gives the platform's error; the
// place stays as far as it was found, for the words.
int BeginOutput(Output& output, const ShortText& name, const char* platformName,
                platform::Handle& handle);

// Makes what was written of an output aside durable.
int FlushOutput(Output& output);

// InPlace: the scratch file moved over the file of its place.
int MoveIntoPlace(Output& output);

// Synced, or Unsynced when its folder cannot be synced at all; gives the
// platform's error of a failed sync, which leaves it InPlace.
int SyncPlace(Output& output);

// Dropped: closes and removes the scratch file of an output that has not
// reached its place; the file it was to replace stays as it is.
void DropOutput(Output& output);

// Drops every output of the run that has not reached its place.
void DropOutputsAside();

// LeftEmpty, for an output that an empty file took the place of.
void MarkLeftEmpty(Output& output);

// Lets go of the place of `output` once it is closed.
void ReleaseOutputPlace(Output& output);

// The outputs begun since the run started (or since ForgetOutputsOfRun),
// in the order they were begun.
const std::vector<Output*>& OutputsBegun();

// Takes `output` off the list of the run's outputs, as its owner forgets
// it; its scratch file is dropped first when it is aside.
void ForgetOutput(Output& output);

// Starts a new list of outputs for the next map of a run over many, once
// the outputs of the map before are let go.
void ForgetOutputsOfRun();
