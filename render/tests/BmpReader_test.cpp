/*
 * Builds small BMP files in memory and checks what the reader makes of them. One test feeds it
 * valid files in both depths and both row orders and compares the resulting pixels. Another spoils
 * a valid file one way at a time, and the last asks for a file that does not exist.
 */
#include "render/VonkRender/src/x11/BmpReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Writes the low byte first whatever the host's byte order: 54 at offset 10 becomes 36 00 00 00 in
// hex.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

/// A BMP whose pixel (x, y) counted from the top has blue x, green y, red 7.
std::vector<uint8_t> makeBmp(int width, int height, int bits, bool topDown) {
  const size_t bpp = bits / 8;
  // Rounds a row up to a multiple of four bytes: 5 pixels at 24 bits take 15 bytes and become 16,
  // while at 32 bits the 20 bytes stay 20.
  const size_t stride = (width * bpp + 3) & ~size_t(3);
  std::vector<uint8_t> b(54 + stride * height, 0);
  b[0] = 'B';
  b[1] = 'M';
  put32(b, 2, static_cast<uint32_t>(b.size()));
  put32(b, 10, 54);
  put32(b, 14, 40);
  put32(b, 18, static_cast<uint32_t>(width));
  // A negative height is how a BMP says that its first row is the top one.
  put32(b, 22, static_cast<uint32_t>(topDown ? -height : height));
  put16(b, 26, 1);
  put16(b, 28, static_cast<uint16_t>(bits));
  for (int y = 0; y < height; ++y) {
    // In a bottom-up file of 3 rows the top line, y = 0, is stored as row 2.
    const int fileRow = topDown ? y : height - 1 - y;
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &b[54 + fileRow * stride + x * bpp];
      p[0] = static_cast<uint8_t>(x);
      p[1] = static_cast<uint8_t>(y);
      p[2] = 7;
    }
  }
  return b;
}

TEST(BmpReader, ReadsEveryDepthAndRowOrderIntoBottomUpPackedRows) {
  for (int bits : {24, 32}) {
    for (bool topDown : {false, true}) {
      SCOPED_TRACE(std::to_string(bits) + (topDown ? " top-down" : " bottom-up"));
      const int w = 5, h = 3;  // 15-byte rows: padded in the file, packed in the picture
      const std::vector<uint8_t> file = makeBmp(w, h, bits, topDown);
      std::string error;
      PictureBlock picture = ReadBmpPicture(file.data(), file.size(), &error);
      ASSERT_TRUE(picture) << error;
      const tagBITMAPINFOHEADER* header = PictureHeader(picture);
      EXPECT_EQ(header->biSize, 40u);
      EXPECT_EQ(header->biWidth, w);
      EXPECT_EQ(header->biHeight, h);
      EXPECT_EQ(header->biBitCount, 24);
      EXPECT_EQ(header->biSizeImage, static_cast<uint32_t>(w * h * 3));
      // The pixels follow the 40-byte header directly, with no palette between.
      const uint8_t* pixels = picture.get() + 40;
      for (int row = 0; row < h; ++row) {
        // The picture is bottom-up whatever the file was, so row 0 must hold the green value 2 of
        // the lowest line.
        const int yFromTop = h - 1 - row;
        for (int x = 0; x < w; ++x) {
          const uint8_t* p = pixels + (row * w + x) * 3;
          EXPECT_EQ(p[0], x);
          EXPECT_EQ(p[1], yFromTop);
          EXPECT_EQ(p[2], 7);
        }
      }
    }
  }
}

TEST(BmpReader, RefusesMalformedFilesBeforeAllocating) {
  // 54 header bytes and 4 rows of 12 make 102 bytes, so cutting a single byte already leaves the
  // last row short.
  const std::vector<uint8_t> good = makeBmp(4, 4, 24, false);
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> spoil;
  };
  const Case cases[] = {
      {"short header", [](std::vector<uint8_t>& b) { b.resize(40); }},
      {"no signature", [](std::vector<uint8_t>& b) { b[0] = 'X'; }},
      {"info header too small", [](std::vector<uint8_t>& b) { put32(b, 14, 12); }},
      {"info header past the end", [](std::vector<uint8_t>& b) { put32(b, 14, 0x7fffffff); }},
      {"8 bits", [](std::vector<uint8_t>& b) { put16(b, 28, 8); }},
      {"compressed", [](std::vector<uint8_t>& b) { put32(b, 30, 1); }},
      {"two planes", [](std::vector<uint8_t>& b) { put16(b, 26, 2); }},
      {"zero width", [](std::vector<uint8_t>& b) { put32(b, 18, 0); }},
      {"negative width", [](std::vector<uint8_t>& b) { put32(b, 18, 0xffffffff); }},
      {"huge height", [](std::vector<uint8_t>& b) { put32(b, 22, 100000); }},
      {"most negative height", [](std::vector<uint8_t>& b) { put32(b, 22, 0x80000000u); }},
      {"pixels cut short", [](std::vector<uint8_t>& b) { b.resize(b.size() - 1); }},
      {"pixel offset past the end", [](std::vector<uint8_t>& b) { put32(b, 10, 0xfffffff0u); }},
      {"pixel offset inside the header", [](std::vector<uint8_t>& b) { put32(b, 10, 20); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case spoils a fresh copy, so one refusal cannot hide behind the damage of the case
    // before.
    std::vector<uint8_t> file = good;
    c.spoil(file);
    std::string error;
    EXPECT_FALSE(ReadBmpPicture(file.data(), file.size(), &error));
    EXPECT_FALSE(error.empty());
  }
  // No data at all, and no place for an error text, must still give an empty picture.
  EXPECT_FALSE(ReadBmpPicture(nullptr, 0));
}

TEST(BmpReader, MissingFileGivesNoPicture) {
  std::string error;
  EXPECT_FALSE(LoadBmpPictureFile("/nonexistent/no_video.bmp", &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
