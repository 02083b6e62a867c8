// TovrelVector, TovrelSet and StringPair.

#include <gtest/gtest.h>

#include "board/strpair.h"
#include "board/tovrset.h"
#include "board/tovrvec.h"

namespace {

// Exposes the capacity for the growth tests.
class CountingVector : public TovrelVector<int> {
 public:
  using TovrelVector<int>::TovrelVector;
  int allocated() const { return capacity; }
};

// Growth happens when an append would fill the last slot, so one slot stays free: the 200th item
// grows 200 to 300 and the 300th grows 300 to 450, half as much again each time.
TEST(TovrelVectorTest, GrowsBeforeTheLastSlot) {
  CountingVector v(200);
  for (int i = 0; i < 199; ++i) v.append(i);
  EXPECT_EQ(v.allocated(), 200);
  v.append(199);
  EXPECT_EQ(v.allocated(), 300);
  EXPECT_EQ(v.length(), 200);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(v[i], i);
  for (int i = 200; i < 299; ++i) v.append(i);
  EXPECT_EQ(v.allocated(), 300);
  v.append(299);
  EXPECT_EQ(v.allocated(), 450);
  EXPECT_EQ(v.last(), 299);
}

// Out-of-range requests are harmless here: removing from an empty vector does nothing, truncating
// to more than the length keeps all items, and a negative length empties it.
TEST(TovrelVectorTest, RemoveTruncateAndReuse) {
  TovrelVector<int> v(200);
  v.remove_last();
  EXPECT_EQ(v.length(), 0);
  EXPECT_TRUE(v.empty());
  v.append(1);
  v.append(2);
  v.append(3);
  v.set(1, 20);
  EXPECT_EQ(v[1], 20);
  v.remove_last();
  EXPECT_EQ(v.length(), 2);
  v.truncate(50);
  EXPECT_EQ(v.length(), 2);
  v.truncate(-3);
  EXPECT_EQ(v.length(), 0);
  v.append(7);
  v.removeAll();
  EXPECT_TRUE(v.empty());
  v.append(9);
  EXPECT_EQ(v[0], 9);
}

TEST(TovrelVectorTest, ResizeKeepsWhatFits) {
  TovrelVector<int> v(200);
  for (int i = 0; i < 10; ++i) v.append(i);
  v.resize(4);
  EXPECT_EQ(v.length(), 4);
  EXPECT_EQ(v[3], 3);
  v.append(4);
  v.append(5);
  EXPECT_EQ(v.length(), 6);
  EXPECT_EQ(v[5], 5);
  v.resize(0);
  // A size of 0 still keeps one item. The appends that follow check that growth works from so
  // small a size, where adding half in integers would give 1 again.
  EXPECT_EQ(v.length(), 1);
  for (int i = 0; i < 5; ++i) v.append(i);
  EXPECT_EQ(v.length(), 6);
  EXPECT_EQ(v.last(), 4);
}

TEST(TovrelSetTest, AddExistsRemove) {
  TovrelSet<int, 32> set;
  EXPECT_EQ(set.add(1), 1);
  EXPECT_EQ(set.add(2), 1);
  EXPECT_EQ(set.add(3), 1);
  EXPECT_EQ(set.add(2), 0);
  EXPECT_EQ(set.size(), 3);
  EXPECT_EQ(set.exists(3), 1);
  EXPECT_EQ(set.exists(4), 0);
  EXPECT_EQ(set.remove(1), 1);
  EXPECT_EQ(set.size(), 2);
  // Removal keeps the order of the rest: 2 and 3 each move down one place.
  EXPECT_EQ(set[0], 2);
  EXPECT_EQ(set[1], 3);
  EXPECT_EQ(set.remove(7), 0);
}

TEST(TovrelSetTest, FullSetRefuses) {
  TovrelSet<int, 32> set;
  for (int i = 0; i < 32; ++i) EXPECT_EQ(set.add(i), 1);
  // The capacity is fixed at 32, so a full set refuses a new item with the same 0 that a duplicate
  // gets, and stays unchanged.
  EXPECT_EQ(set.add(99), 0);
  EXPECT_EQ(set.size(), 32);
}

TEST(StringPairTest, ConstructAndCopy) {
  const StringPair empty;
  EXPECT_EQ(empty.tag, "");
  EXPECT_EQ(empty.value, "");
  StringPair pair("White", "Tovrel");
  StringPair copy;
  copy = pair;
  EXPECT_EQ(copy.tag, "White");
  EXPECT_EQ(copy.value, "Tovrel");
}

}  // namespace
