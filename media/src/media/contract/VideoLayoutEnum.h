#pragma once
// Pixel layouts of rendered and captured frames, as the media providers report them to render
// sinks and take them from capture sinks. Values 1 to 3 are the media engine's own; the engine's
// 4 and 5 (packed 32-bit layouts nothing here produces) appear here swapped, as 5 and 4.

namespace nuv {
namespace ecc {

namespace VideoLayoutEnum {
enum VideoLayout : int {
  eUnknown = 0,
  eI420 = 1,   // planar Y, U, V at 4:2:0; what providers use when no render-sink factory is set
  eRGB32 = 2,  // packed 24-bit, red byte first (the engine's layout 2; the name is historical)
  eBGR24 = 3,  // packed 24-bit, blue byte first; what the buffer sinks ask for
};
}  // namespace VideoLayoutEnum

}  // namespace ecc
}  // namespace nuv
