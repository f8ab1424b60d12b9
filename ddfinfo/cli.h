// The program ddfinfo: its command line and the order of a run.
#ifndef TARVEX_DDFINFO_CLI_H
#define TARVEX_DDFINFO_CLI_H

namespace ddfinfo {

// ddfinfo [options] DATASET...; returns the exit status.
int run(int argc, char** argv);

}  // namespace ddfinfo

#endif  // TARVEX_DDFINFO_CLI_H
