#pragma once
// A plain integer shared between search threads without a lock: node counts,
// statistics counters, stop flags. Every access is a relaxed atomic load or
// store, so it compiles to ordinary moves; an increment is a load and a store,
// so a concurrent increment may be lost, which the counters tolerate.

#include <atomic>

template <typename T>
class Relaxed {
 public:
  constexpr Relaxed(T value = T()) noexcept : value_(value) {}
  Relaxed(const Relaxed& other) noexcept : value_(other.load()) {}
  Relaxed& operator=(const Relaxed& other) noexcept {
    store(other.load());
    return *this;
  }
  Relaxed& operator=(T value) noexcept {
    store(value);
    return *this;
  }

  T load() const noexcept { return value_.load(std::memory_order_relaxed); }
  void store(T value) noexcept { value_.store(value, std::memory_order_relaxed); }
  operator T() const noexcept { return load(); }

  Relaxed& operator+=(T delta) noexcept {
    store(load() + delta);
    return *this;
  }
  Relaxed& operator-=(T delta) noexcept {
    store(load() - delta);
    return *this;
  }
  Relaxed& operator|=(T bits) noexcept {
    store(load() | bits);
    return *this;
  }
  Relaxed& operator++() noexcept { return *this += T(1); }
  Relaxed& operator--() noexcept { return *this -= T(1); }
  T operator++(int) noexcept {
    T old = load();
    store(old + T(1));
    return old;
  }

 private:
  std::atomic<T> value_;
};
