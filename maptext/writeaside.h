// What the writing aside of outputs needs to know across the run. Every
// output is written under a scratch name beside its own and put in place
// only when it is complete, so every early ending removes the outputs
// still written aside. The files the run has read from (the console input
// included) are kept too: a refusal leaves such a file as it was when the
// output would replace it, also when it was read and closed earlier
// (Tarsel's table named MAP-CC2). Only textfile.cc includes this.
#pragma once

#include "maptext/platform_types.h"

// Keeps the identity of a file that the run reads from. An identity that
// the platform could not tell (all zero) is not kept.
void RememberInput(const FileIdentity& identity);

// Whether the file of `identity` is one that the run has read from, open
// or closed by now.
bool IsInputOfThisRun(const FileIdentity& identity);

// Keeps an output written aside, by the handle it is written through and
// the name of the file written, both where its text file holds them, until
// ForgetOutputAside. An empty `scratchName` means it is no longer aside.
void RememberOutputAside(platform::Handle& handle, char* scratchName);
void ForgetOutputAside(const char* scratchName);

// Closes and removes the output written aside as `scratchName` (its
// handle may be closed already: -1), and empties the name; the file it
// was to replace stays as it is.
void DropOutputAside(platform::Handle handle, char* scratchName);

// Drops every output that is still written aside.
void DropOutputsAside();
