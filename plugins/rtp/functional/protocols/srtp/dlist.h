#pragma once
// Intrusive doubly linked list: elements carry their own next/prev pointers at offsets
// the list learns at creation. The list allocates nothing; DList_freeElements releases
// elements with free(), so lists emptied that way must hold malloc'ed elements.
// Not thread-safe: the owner serialises access.
#include <cstdint>

typedef int32_t (*DListCompare)(const void* a, const void* b);

struct DList {
  void* first;
  void* last;
  void* current;
  int32_t count;
  DListCompare compare;  // negative: a before b; may be null without sorted operations
  uint32_t nextOffset;
  uint32_t prevOffset;
};

void DList_makeDList(DList* list, void* sample, void* sampleNext, void* samplePrev, DListCompare compare);
void DList_freeElements(DList* list);
int DList_insertFirst(DList* list, void* element);
void DList_push(DList* list, void* element);
int DList_insertLast(DList* list, void* element);
int DList_insertAfter(DList* list, void* position, void* element);
int DList_insertSorted(DList* list, void* element);
void DList_remove(DList* list, void* element);
void* DList_removeAfter(DList* list, void* position);
void* DList_removeFirst(DList* list);
void* DList_pop(DList* list);
void* DList_removeLast(DList* list);
void* DList_getFirst(DList* list);
void* DList_peek(DList* list);
void* DList_getLast(DList* list);
void DList_startIterate(DList* list);
void* DList_getNext(DList* list);
int DList_hasMoreElements(DList* list);
int DList_isEmpty(DList* list);
int32_t DList_getCount(DList* list);
void DList_sortDList(DList* list);
void DList_mergeDLists(DList* list, DList* source);
DList* DList_appendDList(DList* list, DList* source);
int32_t DList_compareItems(DList* list, const void* a, const void* b);
