#pragma once
// Busy waiting for a short while: a thread that expects a signal within a
// fraction of a millisecond polls for it instead of sleeping, because waking
// a sleeping thread costs far longer than that. Used by the search threads.

#include <chrono>
#include <thread>

namespace platform {

// Tells the processor the thread is spinning, so it spends less on it.
inline void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

// Polls ready() for up to budget; true as soon as it holds, false when the
// budget ran out first. Yields now and then, so a spinner never starves a
// thread waiting for its processor.
template <typename Ready>
bool spinUntil(std::chrono::microseconds budget, Ready ready) {
  constexpr int kPollsPerClockRead = 64;
  const auto end = std::chrono::steady_clock::now() + budget;
  for (;;) {
    for (int i = 0; i < kPollsPerClockRead; ++i) {
      if (ready()) return true;
      cpuRelax();
    }
    if (std::chrono::steady_clock::now() >= end) return ready();
    std::this_thread::yield();
  }
}

}  // namespace platform
