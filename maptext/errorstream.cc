// The error stream and the counter line shown on it.
#include "maptext/errorstream.h"

#include "maptext/platform.h"

namespace {

// Set once at the start, as the console files are.
platform::Handle errorOutput = -1;

// The counter step shown on the error stream, if one is.
size_t counterShown = 0;

}  // namespace

void StartErrorStream(platform::Handle handle) { errorOutput = handle; }

void WriteErrorText(std::string_view text) {
  for (size_t done = 0; done < text.size();) {
    int written = 0;
    const int error =
        platform::WriteWords(errorOutput, reinterpret_cast<const unsigned char*>(text.data() + done),
                             static_cast<int>(text.size() - done), written);
    if (error != 0 || written <= 0) break;
    done += static_cast<size_t>(written);
  }
}

bool ErrorStreamIsInteractive() { return platform::IsInteractive(errorOutput); }

void ShowCounterStep(std::string_view step) {
  WriteErrorText("\r");
  WriteErrorText(step);
  counterShown = step.size();
}

void ClearCounterLine() {
  if (counterShown == 0) return;
  constexpr std::string_view kBlanks = "                                ";
  WriteErrorText("\r");
  for (size_t left = counterShown; left > 0;) {
    const size_t part = left < kBlanks.size() ? left : kBlanks.size();
    WriteErrorText(kBlanks.substr(0, part));
    left -= part;
  }
  WriteErrorText("\r");
  counterShown = 0;
}
