// Any bytes as a fallback picture file: the reader refuses or returns a picture whose header
// matches the block it allocated, never reading past the input.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "render/VonkRender/src/x11/BmpReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PictureBlock picture = ReadBmpPicture(data, size);
  if (!picture) return 0;
  const tagBITMAPINFOHEADER* header = PictureHeader(picture);
  if (header->biWidth <= 0 || header->biHeight <= 0 || header->biWidth > kBmpMaxDimension ||
      header->biHeight > kBmpMaxDimension ||
      header->biSizeImage != static_cast<uint32_t>(header->biWidth) * header->biHeight * 3)
    __builtin_trap();
  // Touch the last pixel byte: out of bounds shows up under AddressSanitizer.
  volatile unsigned char last = picture[sizeof(tagBITMAPINFOHEADER) + header->biSizeImage - 1];
  (void)last;
  return 0;
}
