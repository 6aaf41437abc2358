#pragma once
// The kind of renderer a media provider asks a render-sink factory for. Factories pass it on
// and do not depend on its value.

namespace nuv {
namespace ecc {

namespace RendererTypeEnum {
enum RendererType : int {
  eDefault = 0,
  ePreview = 1,  // the local camera picture
  eRemote = 2,   // a call's received video
};
}  // namespace RendererTypeEnum

}  // namespace ecc
}  // namespace nuv
