// The standard line input: lines ended by CR, at most 255 characters kept,
// taken through the text-file layer's read-ahead view. Translation tables,
// file names and answers are read with it, and the header line of a map.
#pragma once

#include "maptext/textfile.h"

// Standard line input: the next line of `file` into `line`, ended by CR
// (an LF right after it belongs to the line end), at most 255 characters
// (the rest of a longer line is skipped). Gives true when the line was cut
// so. At the end of the text `line` is empty. A failed read does not come
// back.
bool ReadTextLine(TextFile& file, ShortText& line);

// The first line of `file` as ReadTextLine gives it, for a test of its
// start. When `file` is not the console input, the characters after the
// 255 kept are not read, as the file is read again from its first byte
// after the test (RewindText). A failed read does not come back.
void ReadFirstLine(TextFile& file, ShortText& line);

// The end of a line as the standard line input skips it: moves past the
// rest of the line up to and including its CR, and an LF right after
// that; stops at a Ctrl-Z and at the physical end. A failed read does not
// come back.
void SkipLineEnd(TextFile& file);
