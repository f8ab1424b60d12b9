#include <cstdio>
#include <new>

#include "cmdline/status.h"
#include "tarvex/run.h"

// Running out of memory ends the run with a message and status 1, never an
// abort: the libraries do not throw, and nothing else allocates past them.
int main(int argc, char** argv) {
  try {
    return tarvex::run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("tarvex: out of memory\n", stderr);
    return cmdline::status_failed;
  }
}
