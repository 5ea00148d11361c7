// Runs a command several times, each time with standard input read from a
// file and standard output written to a new file, and prints the median
// wall time in seconds and the highest peak resident memory of the runs in
// KiB. The output file and the file REMOVE ("-" for none) are removed
// before every run, so that each run starts from the same state. A run
// that ends with a status other than 0 stops the measurement.
//
//   measure RUNS INPUT OUTPUT REMOVE COMMAND [ARGUMENT...]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

double Now() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// One run: its wall time, and its peak resident memory in KiB.
bool RunOnce(const char* input, const char* output, char** command,
             double& seconds, long& peakKib) {
  const double start = Now();
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    const int in = open(input, O_RDONLY);
    const int out = open(output, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0) _exit(127);
    close(in);
    close(out);
    execvp(command[0], command);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return false;
  seconds = Now() - start;
  peakKib = usage.ru_maxrss;  // KiB on Linux
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "measure: %s ended with status %d\n", command[0],
                 WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fputs("usage: measure RUNS INPUT OUTPUT REMOVE COMMAND [ARGUMENT...]\n", stderr);
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  const char* input = argv[2];
  const char* output = argv[3];
  const char* remove = argv[4];
  std::vector<double> times;
  long peakKib = 0;
  for (int run = 0; run < runs; ++run) {
    unlink(output);
    if (std::strcmp(remove, "-") != 0) unlink(remove);
    double seconds = 0;
    long kib = 0;
    if (!RunOnce(input, output, argv + 5, seconds, kib)) return 1;
    times.push_back(seconds);
    peakKib = std::max(peakKib, kib);
  }
  if (times.empty()) return 2;
  std::sort(times.begin(), times.end());
  const size_t middle = times.size() / 2;
  const double median = times.size() % 2 == 1
                            ? times[middle]
                            : (times[middle - 1] + times[middle]) / 2;
  std::printf("%.6f %ld\n", median, peakKib);
  return 0;
}
