#pragma once
// TovrelVector: a growable array whose elements live in one allocated array.
// The game's move list, the game log, the PGN tag lists and the test mode's
// solution times use it. No index checks and no locks: users do both.

#include <utility>

template <typename T>
class TovrelVector {
 public:
  explicit TovrelVector(int initialCapacity)
      : capacity(initialCapacity > 0 ? initialCapacity : 1), items(new T[capacity]) {}
  TovrelVector(const TovrelVector&) = delete;
  TovrelVector& operator=(const TovrelVector&) = delete;
  virtual ~TovrelVector() { delete[] items; }

  // Grows before the last slot would be filled.
  void append(const T& element) {
    if (count >= capacity - 1) {
      // Half as much again, and always room for this element and one more.
      const int grown = capacity + capacity / 2;
      resize(grown > count + 1 ? grown : count + 2);
    }
    items[count++] = element;
  }

  // New array of newCapacity elements; the elements in use are copied, as
  // many as fit.
  void resize(int newCapacity) {
    if (newCapacity < 1) newCapacity = 1;
    T* fresh = new T[newCapacity];
    if (count > newCapacity) count = newCapacity;
    for (int i = 0; i < count; ++i) fresh[i] = std::move(items[i]);
    delete[] items;
    items = fresh;
    capacity = newCapacity;
  }

  T& operator[](int index) { return items[index]; }
  const T& operator[](int index) const { return items[index]; }
  void set(int index, const T& element) { items[index] = element; }
  int length() const { return count; }
  bool empty() const { return count == 0; }
  T& last() { return items[count - 1]; }
  const T& last() const { return items[count - 1]; }
  void remove_last() {
    if (count > 0) --count;
  }
  // Keeps the first n elements; n is clamped to the elements in use.
  void truncate(int n) {
    if (n < 0) n = 0;
    if (n < count) count = n;
  }
  void removeAll() { count = 0; }

 protected:
  int capacity;
  int count = 0;
  T* items;
};
