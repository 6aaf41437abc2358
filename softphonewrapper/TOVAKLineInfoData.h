#pragma once
// What the line snapshot factory is given: the line and the stack's line-info reference
// (may be null; the snapshot takes its own reference).

namespace nuv {
namespace ecc {
namespace softphone {

struct TOVAKLineInfoData {
  TOVAKLineInfoData(unsigned short id, void* ref) : lineId(id), lineInfoRef(ref) {}
  unsigned short lineId;
  void* lineInfoRef;
};

}  // namespace softphone
}  // namespace ecc
}  // namespace nuv
