// The marks of a line where no vector path is built: the plain walk.
#include "maptext/linemarks.h"

void MarkLineFast(std::string_view line, LineMarks& marks, int) { MarkLinePlain(line, marks); }
