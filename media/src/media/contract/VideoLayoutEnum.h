#pragma once
// Pixel layouts of rendered frames, as the media providers report them to render sinks.

namespace nuv {
namespace ecc {

namespace VideoLayoutEnum {
enum VideoLayout : int {
  eUnknown = 0,
  eI420 = 1,   // planar Y, U, V at 4:2:0; what providers use when no render-sink factory is set
  eRGB32 = 2,  // packed 32-bit, blue byte first, one unused byte
  eBGR24 = 3,  // packed 24-bit, blue byte first; what the buffer sinks ask for
};
}  // namespace VideoLayoutEnum

}  // namespace ecc
}  // namespace nuv
