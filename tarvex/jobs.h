// A queue of work run by a fixed number of threads. Work waits in the order
// it was added, unless added first; work that has not started can be dropped.
#ifndef TARVEX_TARVEX_JOBS_H
#define TARVEX_TARVEX_JOBS_H

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tarvex {

class job_queue {
 public:
  using job_id = std::size_t;

  // workers: the number of jobs that run at once, 1 or more.
  explicit job_queue(unsigned workers);
  // Drops the waiting jobs and waits for the running ones.
  ~job_queue();
  job_queue(const job_queue&) = delete;
  job_queue& operator=(const job_queue&) = delete;

  // Adds a job; with first, it is taken before every job already waiting.
  job_id add(std::function<void()> job, bool first = false);
  // Waits until the job has run; false when it was dropped before it started.
  bool wait(job_id id);
  // Drops every job that has not started.
  void drop_waiting();

 private:
  enum class state { waiting, running, finished, dropped };
  void work();

  std::mutex m;
  std::condition_variable has_work;   // a job waits, or the queue closes
  std::condition_variable has_ended;  // a job finished or was dropped
  std::vector<std::function<void()>> jobs;
  std::vector<state> states;
  std::deque<job_id> waiting;
  bool closing = false;
  std::vector<std::thread> threads;
};

}  // namespace tarvex

#endif  // TARVEX_TARVEX_JOBS_H
