// Tests of the list, intrusive list and FIFO utilities.

#include <gtest/gtest.h>

#include <cstring>

#include "sipstack/common/sll.h"
#include "sipstack/common/sll_lite.h"
#include "sipstack/common/tests/fakes/log_capture.h"
#include "sipstack/common/zpr_fifo.h"

namespace {

// The key comes first and the element second, and equality gives 0, as sll_find expects.
int match_int(void* key, void* element) {
  return *static_cast<int*>(key) == *static_cast<int*>(element) ? 0 : 1;
}

TEST(Sll, AppendFindNextCountRemove) {
  sll_handle_t list = sll_create(match_int);
  int a = 1, b = 2, c = 3;
  EXPECT_EQ(sll_append(list, &a), SLL_RET_SUCCESS);
  EXPECT_EQ(sll_append(list, &b), SLL_RET_SUCCESS);
  EXPECT_EQ(sll_append(list, &c), SLL_RET_SUCCESS);
  EXPECT_EQ(sll_append(list, nullptr), SLL_RET_INVALID_ARGS);
  EXPECT_EQ(sll_count(list), 3);
  int key = 2;
  EXPECT_EQ(sll_find(list, &key), &b);
  EXPECT_EQ(sll_next(list, nullptr), &a);
  EXPECT_EQ(sll_next(list, &a), &b);
  EXPECT_EQ(sll_next(list, &c), nullptr);
  // Has the same value as b but another address. sll_find would match it by value, while sll_next
  // and sll_remove compare pointers and must not find it.
  int stranger = 2;
  EXPECT_EQ(sll_next(list, &stranger), nullptr);
  EXPECT_EQ(sll_remove(list, &stranger), SLL_RET_NOT_FOUND);
  EXPECT_EQ(sll_count(list), 3);
  // Takes out the tail, so the append that follows only works if the tail went back to b.
  EXPECT_EQ(sll_remove(list, &c), SLL_RET_SUCCESS);
  EXPECT_EQ(sll_append(list, &c), SLL_RET_SUCCESS);  // the tail moved correctly
  EXPECT_EQ(sll_next(list, &b), &c);
  // Three elements are still linked, so the list must survive this call for the removals below.
  EXPECT_EQ(sll_destroy(list), SLL_RET_LIST_NOT_EMPTY);
  sll_remove(list, &a);
  sll_remove(list, &b);
  sll_remove(list, &c);
  EXPECT_EQ(sll_destroy(list), SLL_RET_SUCCESS);
  EXPECT_EQ(sll_destroy(nullptr), SLL_RET_INVALID_ARGS);
}

// The key is valid here, so the null result comes from the missing match function alone.
TEST(Sll, FindWithoutMatchFunctionOrKeyGivesNothing) {
  sll_handle_t list = sll_create(nullptr);
  int a = 1;
  sll_append(list, &a);
  EXPECT_EQ(sll_find(list, &a), nullptr);
  sll_remove(list, &a);
  sll_destroy(list);
}

// The link stands first, so a node's address is also the address of its record.
struct LiteRecord {
  sll_lite_node_t link;
  int value;
};

TEST(SllLite, UnlinkingTheTailMakesItsPredecessorTheTail) {
  slist_lite_rec_t list;
  sll_lite_init(&list);
  LiteRecord a{{}, 1}, b{{}, 2}, c{{}, 3};
  sll_lite_link_tail(&list, &b.link);
  // Linking b at the tail, a at the head and c at the tail gives the order a, b, c.
  sll_lite_link_head(&list, &a.link);
  sll_lite_link_tail(&list, &c.link);
  EXPECT_EQ(list.count, 3);
  EXPECT_EQ(sll_lite_unlink_tail(&list), &c.link);
  EXPECT_EQ(list.tail_p, &b.link);
  EXPECT_EQ(b.link.next_p, nullptr);
  // c was unlinked just above; asking for it again must fail and leave a and b in place.
  EXPECT_EQ(sll_lite_remove(&list, &c.link), SLL_LITE_RET_NODE_NOT_FOUND);
  // b is now the tail with a before it, so this covers moving the tail back in sll_lite_remove.
  EXPECT_EQ(sll_lite_remove(&list, &b.link), SLL_LITE_RET_SUCCESS);
  EXPECT_EQ(list.tail_p, &a.link);
  EXPECT_EQ(sll_lite_unlink_head(&list), &a.link);
  EXPECT_EQ(list.head_p, nullptr);
  EXPECT_EQ(list.tail_p, nullptr);
  EXPECT_EQ(sll_lite_unlink_head(&list), nullptr);
  EXPECT_EQ(sll_lite_link_tail(nullptr, &a.link), SLL_LITE_RET_INVALID_ARGS);
}

TEST(Fifo, NodesComeOutInOrderWithClearedLinks) {
  fifo_queue_rec_t queue;
  queue_init(&queue, TRUE);
  fifo_node_t nodes[3] = {};
  // Iterates by reference because the queue links the nodes themselves; copies would have other
  // addresses.
  for (auto& node : nodes) enqueue(&queue, &node);
  EXPECT_EQ(queue.count, 3);
  for (auto& node : nodes) {
    EXPECT_EQ(dequeue(&queue), &node);
    // A cleared link matters for reuse: the next test shows a node with a link set being refused.
    EXPECT_EQ(node.next, nullptr);
  }
  EXPECT_EQ(dequeue(&queue), nullptr);
}

TEST(Fifo, TailEnqueuedAgainIsRefused) {
  LogCapture log;
  fifo_queue_rec_t queue;
  queue_init(&queue, FALSE);
  fifo_node_t node = {};
  enqueue(&queue, &node);
  // The node is already the tail, so the count must stay at 1 and an error be logged.
  enqueue(&queue, &node);
  EXPECT_EQ(queue.count, 1);
  EXPECT_TRUE(log.contains("Queue: Error, queue corrupted"));
  // Not queued yet, but its next is already set, which the inline variant must refuse too.
  fifo_node_t linked = {&node};
  enqueue_inline(&queue, &linked);
  EXPECT_EQ(queue.count, 1);
  EXPECT_EQ(dequeue_inline(&queue), &node);
}

}  // namespace
