/*
 * Runs added jobs on a fixed set of threads that share one table guarded by m: the job's function
 * and its state are both indexed by the id that add returns, and a deque holds the ids not yet
 * taken. Workers sleep on has_work, take the front id, run the job outside the lock and mark it
 * finished. wait and drop_waiting meet on has_ended. The destructor marks the queue closing and
 * drops what waits before joining.
 */
#include "tarvex/jobs.h"

#include <utility>

namespace tarvex {

job_queue::job_queue(unsigned workers) {
  // With zero threads no job would ever run, and every wait would block forever.
  if (workers == 0) workers = 1;
  try {
    for (unsigned i = 0; i < workers; ++i) threads.emplace_back([this] { work(); });
  } catch (...) {
    // A thread that cannot be started (no memory for its stack): those that
    // were end first, since destroying a running one would abort.
    {
      const std::lock_guard<std::mutex> lock(m);
      closing = true;
    }
    has_work.notify_all();
    for (std::thread& t : threads) t.join();
    throw;
  }
}

job_queue::~job_queue() {
  {
    const std::lock_guard<std::mutex> lock(m);
    closing = true;
  }
  drop_waiting();
  has_work.notify_all();
  for (std::thread& t : threads) t.join();
}

job_queue::job_id job_queue::add(std::function<void()> job, bool first) {
  job_id id = 0;
  {
    const std::lock_guard<std::mutex> lock(m);
    // Ids are indexes into jobs and states and are never reused, so they count 0, 1, 2 in the
    // order of add even when first puts a job at the front.
    id = jobs.size();
    jobs.push_back(std::move(job));
    states.push_back(state::waiting);
    if (first) {
      waiting.push_front(id);
    } else {
      waiting.push_back(id);
    }
  }
  has_work.notify_one();
  return id;
}

bool job_queue::wait(job_id id) {
  std::unique_lock<std::mutex> lock(m);
  has_ended.wait(lock,
                 [&] { return states[id] == state::finished || states[id] == state::dropped; });
  return states[id] == state::finished;
}

void job_queue::drop_waiting() {
  {
    const std::lock_guard<std::mutex> lock(m);
    for (const job_id id : waiting) {
      states[id] = state::dropped;
      // Emptying the function frees what it captured; a dropped job never runs.
      jobs[id] = nullptr;
    }
    waiting.clear();
  }
  has_ended.notify_all();
}

void job_queue::work() {
  for (;;) {
    std::function<void()> job;
    job_id id = 0;
    {
      std::unique_lock<std::mutex> lock(m);
      has_work.wait(lock, [&] { return closing || !waiting.empty(); });
      // The deque is empty here only when closing, so a worker returns only once nothing waits.
      if (waiting.empty()) return;
      id = waiting.front();
      waiting.pop_front();
      states[id] = state::running;
      // Moved out so the job runs without the lock, leaving add, wait and the other workers free
      // meanwhile.
      job = std::move(jobs[id]);
    }
    job();
    {
      const std::lock_guard<std::mutex> lock(m);
      states[id] = state::finished;
    }
    has_ended.notify_all();
  }
}

}  // namespace tarvex
