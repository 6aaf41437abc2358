#include "plugins/rtp/functional/protocols/srtp/dlist.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

struct Item {
  int key;
  int tag;
  Item* next;
  Item* prev;
};

int32_t byKey(const void* a, const void* b) {
  return static_cast<const Item*>(a)->key - static_cast<const Item*>(b)->key;
}

struct List {
  DList l;
  List() {
    Item sample;
    DList_makeDList(&l, &sample, &sample.next, &sample.prev, byKey);
  }
  ~List() { DList_freeElements(&l); }
  Item* add(int key, int tag = 0) {
    auto* i = static_cast<Item*>(calloc(1, sizeof(Item)));
    i->key = key;
    i->tag = tag;
    return i;
  }
  std::vector<int> keys() {
    std::vector<int> out;
    DList_startIterate(&l);
    while (auto* i = static_cast<Item*>(DList_getNext(&l))) out.push_back(i->key);
    return out;
  }
};

TEST(DList, InsertRemoveKeepEndsAndCount) {
  List a;
  Item* one = a.add(1);
  DList_insertLast(&a.l, one);
  DList_insertFirst(&a.l, a.add(0));
  DList_insertAfter(&a.l, one, a.add(2));
  DList_insertAfter(&a.l, nullptr, a.add(-1));
  EXPECT_EQ((std::vector<int>{-1, 0, 1, 2}), a.keys());
  DList_remove(&a.l, one);
  EXPECT_EQ(nullptr, one->next);
  EXPECT_EQ(nullptr, one->prev);
  free(one);
  EXPECT_EQ(3, DList_getCount(&a.l));
  free(DList_removeLast(&a.l));
  free(DList_pop(&a.l));
  EXPECT_EQ((std::vector<int>{0}), a.keys());
  EXPECT_EQ(DList_getFirst(&a.l), DList_getLast(&a.l));
  DList_remove(&a.l, nullptr);
}

TEST(DList, InsertSortedPutsEqualInFront) {
  List a;
  DList_insertSorted(&a.l, a.add(1, 1));
  DList_insertSorted(&a.l, a.add(3, 1));
  Item* eq = a.add(1, 2);
  DList_insertSorted(&a.l, eq);
  EXPECT_EQ(eq, DList_getFirst(&a.l));
}

TEST(DList, SortAndMerge) {
  List a, b;
  for (int k : {5, 3, 9, 1, 3}) DList_insertLast(&a.l, a.add(k));
  DList_sortDList(&a.l);
  EXPECT_EQ((std::vector<int>{1, 3, 3, 5, 9}), a.keys());
  for (int k : {4, 0}) DList_insertLast(&b.l, b.add(k));
  DList_mergeDLists(&a.l, &b.l);
  EXPECT_EQ((std::vector<int>{0, 1, 3, 3, 4, 5, 9}), a.keys());
  EXPECT_TRUE(DList_isEmpty(&b.l));
}

TEST(DList, AppendOntoEmptyTakesSourceInOrder) {
  List a, b;
  for (int k : {2, 1}) DList_insertLast(&b.l, b.add(k));
  DList_appendDList(&a.l, &b.l);
  EXPECT_EQ((std::vector<int>{2, 1}), a.keys());
  EXPECT_EQ(2, DList_getCount(&a.l));
  EXPECT_EQ(nullptr, DList_getFirst(&b.l));
}

TEST(DList, RemovingTheElementJustIteratedIsSafe) {
  List a;
  for (int k : {1, 2, 3}) DList_insertLast(&a.l, a.add(k));
  DList_startIterate(&a.l);
  std::vector<int> seen;
  while (auto* i = static_cast<Item*>(DList_getNext(&a.l))) {
    seen.push_back(i->key);
    DList_remove(&a.l, i);
    free(i);
  }
  EXPECT_EQ((std::vector<int>{1, 2, 3}), seen);
  EXPECT_TRUE(DList_isEmpty(&a.l));
}

}  // namespace
