#pragma once
// The kind of renderer a media provider asks a render-sink factory for. Factories pass it on
// and do not depend on its value.

namespace nuv {
namespace ecc {

namespace RendererTypeEnum {
enum RendererType : int {
  eSelfView = 0,      // the local camera picture (preview and local windows)
  eMainVideo = 1,     // a call's received main video
  ePresentation = 2,  // a call's received presentation
  // Earlier names of the same values.
  eDefault = eSelfView,
  ePreview = eMainVideo,
  eRemote = ePresentation,
};
}  // namespace RendererTypeEnum

}  // namespace ecc
}  // namespace nuv
