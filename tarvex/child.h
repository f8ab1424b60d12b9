// Starting a helper program (unzip) that never outlives the run that started
// it.
#ifndef TARVEX_TARVEX_CHILD_H
#define TARVEX_TARVEX_CHILD_H

#include <sys/types.h>

namespace tarvex {

// Starts program, found through PATH, with argv and env (both ending with a
// null pointer): standard input from /dev/null, standard output and error on
// out_fd and err_fd, in a session of its own, so that it has no controlling
// terminal to ask questions on. The system kills it when the thread that
// started it ends, so a run ended in any way, even by SIGKILL, takes it
// along: a helper left running would go on writing into a private folder that
// the next run has removed, and make it afresh. 0 and pid on success;
// otherwise the error number of the failed start (ENOENT when program is not
// found) and no child is left.
int start_child(const char* program, char* const argv[], char* const env[], int out_fd, int err_fd,
                pid_t& pid);

}  // namespace tarvex

#endif  // TARVEX_TARVEX_CHILD_H
