// The command line and the order of a run.
#ifndef TARVEX_TARVEX_RUN_H
#define TARVEX_TARVEX_RUN_H

namespace tarvex {

// The whole program: arguments as main gets them; returns the exit status.
int run(int argc, char** argv);

}  // namespace tarvex

#endif  // TARVEX_TARVEX_RUN_H
