// The exit statuses of the project's programs, the same for each of them.
#ifndef TARVEX_CMDLINE_STATUS_H
#define TARVEX_CMDLINE_STATUS_H

namespace cmdline {

constexpr int status_done = 0;    // everything asked for was done
constexpr int status_failed = 1;  // a failure, named on standard error
constexpr int status_usage = 2;   // a wrong command line, or a station file with a fault

}  // namespace cmdline

#endif  // TARVEX_CMDLINE_STATUS_H
