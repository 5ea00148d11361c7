// The marks where no vector path is built: the plain walks.
#include "maptext/linemarks.h"

void MarkLineFast(std::string_view line, LineMarks& marks) { MarkLinePlain(line, marks); }

void MarkBlockFast(const unsigned char* text, size_t size, BlockMarks& marks) {
  MarkBlockPlain(text, size, marks);
}
