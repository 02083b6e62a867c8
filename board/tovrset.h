#pragma once
// TovrelSet: a set of fixed capacity held inside the object, elements in
// order of insertion without gaps. The threads working at a split point are
// one; it never allocates, so each split point keeps its own. No locks.

template <typename T, int maxSize>
class TovrelSet {
 public:
  int size() const { return count; }
  const T& operator[](int index) const { return items[index]; }

  int exists(const T& element) const {
    for (int i = 0; i < count; ++i)
      if (items[i] == element) return 1;
    return 0;
  }
  // 0 when already present or full.
  int add(const T& element) {
    if (count >= maxSize || exists(element)) return 0;
    items[count++] = element;
    return 1;
  }
  // Removes the element, keeping the order of the rest; 0 when absent.
  int remove(const T& element) {
    for (int i = 0; i < count; ++i) {
      if (items[i] == element) {
        for (int j = i + 1; j < count; ++j) items[j - 1] = items[j];
        --count;
        return 1;
      }
    }
    return 0;
  }

 private:
  int count = 0;
  T items[maxSize] = {};
};
