// Intrusive doubly linked list.
#include "plugins/rtp/functional/protocols/srtp/dlist.h"

#include <cstdlib>

namespace {

// Keeps caller-owned elements in a doubly linked list by writing to link fields inside them. Each
// access goes through two byte offsets taken from a sample element, so all elements of a list must
// share one layout. Insertions funnel into linkBefore and removals into DList_remove, which
// between them keep first, last, count and the iteration cursor in step.
void*& nextOf(const DList* l, void* e) { return *reinterpret_cast<void**>(static_cast<char*>(e) + l->nextOffset); }
void*& prevOf(const DList* l, void* e) { return *reinterpret_cast<void**>(static_cast<char*>(e) + l->prevOffset); }

void linkBefore(DList* l, void* at, void* e) {  // at == null: append
  if (!at) {
    prevOf(l, e) = l->last;
    nextOf(l, e) = nullptr;
    if (l->last) nextOf(l, l->last) = e; else l->first = e;
    l->last = e;
  } else {
    void* before = prevOf(l, at);
    prevOf(l, e) = before;
    nextOf(l, e) = at;
    prevOf(l, at) = e;
    // With no element before `at`, the new one becomes the head.
    if (before) nextOf(l, before) = e; else l->first = e;
  }
  l->count++;
}

}  // namespace

void DList_makeDList(DList* list, void* sample, void* sampleNext, void* samplePrev, DListCompare compare) {
  list->first = list->last = list->current = nullptr;
  list->count = 0;
  list->compare = compare;
  // Only the distances are kept, so the sample need not outlive this call.
  list->nextOffset = uint32_t(static_cast<char*>(sampleNext) - static_cast<char*>(sample));
  list->prevOffset = uint32_t(static_cast<char*>(samplePrev) - static_cast<char*>(sample));
}

void DList_freeElements(DList* list) {
  while (void* e = DList_removeFirst(list)) free(e);
  list->current = nullptr;
}

int DList_insertFirst(DList* list, void* element) {
  linkBefore(list, list->first, element);
  return 1;
}

void DList_push(DList* list, void* element) { DList_insertFirst(list, element); }

int DList_insertLast(DList* list, void* element) {
  linkBefore(list, nullptr, element);
  return 1;
}

int DList_insertAfter(DList* list, void* position, void* element) {
  // A null position inserts at the front. After the last element, nextOf gives null, which
  // linkBefore treats as an append.
  linkBefore(list, position ? nextOf(list, position) : list->first, element);
  return 1;
}

int DList_insertSorted(DList* list, void* element) {
  // Stops at the first element that is not smaller, so a new element lands in front of its equals.
  void* node = list->first;
  while (node && list->compare(node, element) < 0) node = nextOf(list, node);
  linkBefore(list, node, element);
  return 1;
}

// The element must be in this list; that is not checked.
void DList_remove(DList* list, void* element) {
  if (!element) return;
  void* n = nextOf(list, element);
  void* p = prevOf(list, element);
  if (p) nextOf(list, p) = n; else list->first = n;
  if (n) prevOf(list, n) = p; else list->last = p;
  // Moving the cursor on lets an iteration continue when the element it would return next is
  // removed.
  if (list->current == element) list->current = n;
  nextOf(list, element) = prevOf(list, element) = nullptr;
  list->count--;
}

void* DList_removeAfter(DList* list, void* position) {
  // With a null position the head is removed; on an empty list, or after the last element, the
  // result is null.
  void* e = position ? nextOf(list, position) : list->first;
  DList_remove(list, e);
  return e;
}

void* DList_removeFirst(DList* list) { return DList_removeAfter(list, nullptr); }
void* DList_pop(DList* list) { return DList_removeFirst(list); }

void* DList_removeLast(DList* list) {
  void* e = list->last;
  DList_remove(list, e);
  return e;
}

void* DList_getFirst(DList* list) { return list->first; }
void* DList_peek(DList* list) { return list->first; }
void* DList_getLast(DList* list) { return list->last; }
void DList_startIterate(DList* list) { list->current = list->first; }

void* DList_getNext(DList* list) {
  void* e = list->current;
  // The cursor moves before the element is returned, so the caller may remove or free that element
  // during the loop.
  if (e) list->current = nextOf(list, e);
  return e;
}

int DList_hasMoreElements(DList* list) { return list->current != nullptr; }
int DList_isEmpty(DList* list) { return list->count == 0; }
int32_t DList_getCount(DList* list) { return list->count; }

// Insertion sort in place: everything up to `p` is sorted and `c` is the next candidate. A smaller
// `c` is taken out and put back before `p`, so `p` remains the end of the sorted part. For 3, 1, 2
// the list becomes 1, 3, 2 and then 1, 2, 3.
void DList_sortDList(DList* list) {
  if (list->count < 2) return;
  void* p = list->first;
  void* c = nextOf(list, p);
  while (c) {
    if (list->compare(p, c) <= 0) {
      p = c;
      c = nextOf(list, c);
    } else {
      DList_remove(list, c);
      DList_insertSorted(list, c);
      c = nextOf(list, p);
    }
  }
}

// `list` must already be sorted, and `source` must be a different list, or the loop would never
// run dry.
void DList_mergeDLists(DList* list, DList* source) {
  while (void* e = DList_removeFirst(source)) DList_insertSorted(list, e);
}

// Joins the chains without visiting the elements, so both lists must use the same link offsets.
// The source is left empty and returned.
DList* DList_appendDList(DList* list, DList* source) {
  if (!source->first) return source;
  if (list->last) {
    nextOf(list, list->last) = source->first;
    prevOf(list, source->first) = list->last;
  } else {
    list->first = source->first;
  }
  list->last = source->last;
  list->count += source->count;
  source->first = source->last = source->current = nullptr;
  source->count = 0;
  return source;
}

int32_t DList_compareItems(DList* list, const void* a, const void* b) { return list->compare(a, b); }
