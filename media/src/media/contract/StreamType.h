#pragma once
// The kind of a call's media stream. Records keep -1 for "unknown", hence the fixed int base.

namespace nuv {
namespace ecc {

enum StreamType : int {
  Audio = 0,
  Video = 1,
  Presentation = 2,
  BFCP = 3,
};

}  // namespace ecc
}  // namespace nuv
