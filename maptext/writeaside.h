// What the writing aside of an output needs to know across the run. An
// output created under the name of a file that the run has read from (the
// console input included) is written aside, so that the input survives
// any ending before the output is complete, also when it was read and
// closed earlier (Tarsel's table named MAP-CC2); every early ending
// removes the outputs still written aside. Only textfile.cc includes this.
#pragma once

#include "maptext/platform_types.h"

// Keeps the identity of a file that the run reads from. An identity that
// the platform could not tell (all zero) is not kept.
void RememberInput(const FileIdentity& identity);

// Whether `name` is a file that the run has read from, open or closed by
// now, into `isInput`. Gives the platform's error when it cannot tell: an
// output must not empty a file that might be an input.
int CheckInputOfThisRun(const char* name, bool& isInput);

// Keeps an output written aside, by the handle it is written through and
// the name of the file written, both where its text file holds them, until
// ForgetOutputAside. An empty `scratchName` means it is no longer aside.
void RememberOutputAside(platform::Handle& handle, char* scratchName);
void ForgetOutputAside(const char* scratchName);

// Closes and removes the output written aside as `scratchName`, and
// empties the name; the input it was to replace stays as it is.
void DropOutputAside(platform::Handle handle, char* scratchName);

// Drops every output that is still written aside.
void DropOutputsAside();
