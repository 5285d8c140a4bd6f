#pragma once
// A thread for work beside the main loop's: created with every signal
// blocked, so that the viewer's handlers keep running on the thread they
// expect.
#include <pthread.h>
#include <signal.h>

#include <thread>
#include <utility>

namespace qor {

template <typename Work>
std::thread StartQuietThread(Work&& work) {
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  std::thread thread(std::forward<Work>(work));
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return thread;
}

}  // namespace qor
