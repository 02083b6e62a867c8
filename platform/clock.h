#pragma once
// The engine's clock: a monotonic millisecond count. The time control works in
// centiseconds, the thread benchmark's waits in microseconds; all come from
// steady_clock so wall-clock changes never matter.

#include <chrono>
#include <cstdint>

namespace platform {

inline int64_t milliseconds() {
  using namespace std::chrono;
  return duration_cast<std::chrono::milliseconds>(steady_clock::now().time_since_epoch()).count();
}

inline int64_t centiseconds() { return milliseconds() / 10; }

inline int64_t microseconds() {
  using namespace std::chrono;
  return duration_cast<std::chrono::microseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace platform
