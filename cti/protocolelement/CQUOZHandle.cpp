/*
 * Lists a handle's two words for the visitors and compares by them alone, whatever the derived
 * handle type.
 */
#include "cti/protocolelement/CQUOZHandle.h"

void CQUOZHandle::fields(FieldVisitor& f) {
  f.int32(high);
  f.int32(ID);
}

bool operator<(const CQUOZHandle& a, const CQUOZHandle& b) {
  return a.high != b.high ? a.high < b.high : a.ID < b.ID;
}

bool operator==(const CQUOZHandle& a, const CQUOZHandle& b) {
  return a.high == b.high && a.ID == b.ID;
}
