#include <cstdio>
#include <new>
#include <system_error>

#include "cmdline/status.h"
#include "tarvex/run.h"

// Running out of memory ends the run with a message and status 1, never an
// abort: the libraries do not throw, and nothing else allocates past them.
// So does a thread that cannot be started.
int main(int argc, char** argv) {
  try {
    return tarvex::run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("tarvex: out of memory\n", stderr);
    return cmdline::status_failed;
  } catch (const std::system_error& e) {
    // Only the thread library throws it: a thread that cannot be started
    // for want of memory (its stack) or of processes.
    std::fprintf(stderr, "tarvex: cannot start a thread: %s\n", e.code().message().c_str());
    return cmdline::status_failed;
  }
}
