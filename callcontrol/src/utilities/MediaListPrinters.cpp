/*
 * Formats both lists through one template, which takes the element's text from a function given by
 * the caller and returns the stream for chaining.
 */
#include "callcontrol/src/utilities/MediaListPrinters.h"

namespace nuv {
namespace ecc {

namespace {

template <typename T, typename Print>
std::ostream& printList(std::ostream& out, const std::vector<T>& items, Print print) {
  // Empty for the first element and ", " from then on, so no test for the last element is needed.
  const char* separator = "";
  for (const T& item : items) {
    out << separator << print(item);
    separator = ", ";
  }
  return out;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const std::vector<Resolution>& resolutions) {
  return printList(out, resolutions, [](const Resolution& r) { return toString(r); });
}

std::ostream& operator<<(std::ostream& out, const std::vector<MediaCodec::MediaCodecType>& codecs) {
  return printList(out, codecs, [](MediaCodec::MediaCodecType c) { return MediaCodec::toString(c); });
}

}  // namespace ecc
}  // namespace nuv
