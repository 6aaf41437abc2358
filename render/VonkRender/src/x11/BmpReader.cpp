/*
 * Decodes a BMP image held in memory or in a file into one block the painter can use.
 * LoadBmpPictureFile reads the whole file and passes it to ReadBmpPicture, which checks the
 * headers and the pixel range first, then allocates the block and copies the rows. A failed check
 * goes through fail, which stores the reason if the caller wants one and returns null.
 */
#include "render/VonkRender/src/x11/BmpReader.h"

#include <cstring>
#include <fstream>
#include <vector>

namespace {

// Building the value byte by byte makes it independent of the host's byte order and of alignment.
uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

PictureBlock fail(std::string* error, const char* reason) {
  if (error != nullptr) *error = reason;
  return nullptr;
}

constexpr size_t kFileHeaderBytes = 14;
constexpr size_t kMaxFileBytes = 64u << 20;

}  // namespace

// BMP layout: "BM", file size (4), reserved (4), pixel offset (4); then the info header:
// size (4, 40 or larger), width (4, signed), height (4, signed; negative = top-down), planes (2),
// bits per pixel (2), compression (4; only 0, none, is read), ...
PictureBlock ReadBmpPicture(const uint8_t* data, size_t length, std::string* error) {
  // At least 54 bytes must be there, so the fixed header reads below stay in range and the
  // subtraction in the info size check cannot wrap.
  if (data == nullptr || length < kFileHeaderBytes + 40) return fail(error, "shorter than the headers");
  if (data[0] != 'B' || data[1] != 'M') return fail(error, "no BM signature");
  const uint32_t pixelOffset = le32(data + 10);
  const uint8_t* info = data + kFileHeaderBytes;
  const uint32_t infoSize = le32(info);
  if (infoSize < 40 || infoSize > length - kFileHeaderBytes) return fail(error, "bad info header size");
  const int32_t width = static_cast<int32_t>(le32(info + 4));
  const int32_t rawHeight = static_cast<int32_t>(le32(info + 8));
  const uint16_t planes = le16(info + 12);
  const uint16_t bits = le16(info + 14);
  const uint32_t compression = le32(info + 16);
  if (planes != 1) return fail(error, "planes is not 1");
  if (bits != 24 && bits != 32) return fail(error, "not 24 or 32 bits per pixel");
  if (compression != 0) return fail(error, "compressed or bit fields");
  // INT32_MIN has no positive counterpart, so negating it below would overflow.
  if (rawHeight == INT32_MIN) return fail(error, "bad height");
  const bool topDown = rawHeight < 0;
  const int32_t height = topDown ? -rawHeight : rawHeight;
  if (width <= 0 || height <= 0 || width > kBmpMaxDimension || height > kBmpMaxDimension)
    return fail(error, "dimensions out of range");
  const size_t bytesPerPixel = bits / 8;
  // File rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes and occupy
  // 16.
  const size_t stride = (static_cast<size_t>(width) * bytesPerPixel + 3) & ~static_cast<size_t>(3);
  const size_t needed = stride * static_cast<size_t>(height);
  // Testing pixelOffset against length first keeps length - pixelOffset from wrapping.
  if (pixelOffset < kFileHeaderBytes + infoSize || pixelOffset > length ||
      length - pixelOffset < needed)
    return fail(error, "pixels past the end of the file");

  const size_t pixelBytes = static_cast<size_t>(width) * height * 3;
  PictureBlock block(new unsigned char[sizeof(tagBITMAPINFOHEADER) + pixelBytes]);
  tagBITMAPINFOHEADER header{};
  header.biSize = 40;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biSizeImage = static_cast<uint32_t>(pixelBytes);
  std::memcpy(block.get(), &header, sizeof header);
  unsigned char* out = block.get() + sizeof header;
  for (int32_t row = 0; row < height; ++row) {
    // Output rows go bottom first; a top-down file holds its bottom row last.
    const int32_t sourceRow = topDown ? height - 1 - row : row;
    const uint8_t* in = data + pixelOffset + stride * static_cast<size_t>(sourceRow);
    // Output rows are width * 3 bytes with no padding, unlike the file's stride.
    unsigned char* line = out + static_cast<size_t>(row) * width * 3;
    if (bytesPerPixel == 3) {
      std::memcpy(line, in, static_cast<size_t>(width) * 3);
    } else {
      // Copies three bytes of each four-byte pixel and drops the fourth.
      for (int32_t x = 0; x < width; ++x) std::memcpy(line + x * 3, in + x * 4, 3);
    }
  }
  return block;
}

PictureBlock LoadBmpPictureFile(const std::string& path, std::string* error) {
  // Opening at the end lets tellg report the size; seekg then returns to the start for reading.
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) return fail(error, "cannot open the file");
  const std::streamoff size = file.tellg();
  if (size < 0 || static_cast<size_t>(size) > kMaxFileBytes) return fail(error, "file too large");
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  file.seekg(0);
  if (!file.read(reinterpret_cast<char*>(bytes.data()), size)) return fail(error, "cannot read the file");
  return ReadBmpPicture(bytes.data(), bytes.size(), error);
}
