// Pixel conversion beside libswscale on random frames: grey against BGR24 -> GRAY8 at full
// range on both sides (ours truncates, swscale rounds), and the 24-to-32-bit conversion against
// BGR24 -> BGR0 after our half turn or vertical mirror.

#include <gtest/gtest.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <random>
#include <vector>

#include "render/VonkRender/src/MyRenderSink.h"

namespace {

struct Size {
  int width, height;
};
// The last two widths give rows of 4098 and 1923 bytes, not multiples of four, so code that
// assumed padded rows would drift.
const Size kSizes[] = {{1920, 1080}, {1366, 768}, {641, 481}};

// The fixed seed gives the same bytes on every run, so a mismatch can be reproduced.
std::vector<unsigned char> randomFrame(const Size& s, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<unsigned char> bytes(static_cast<size_t>(s.width) * s.height * 3);
  for (auto& b : bytes) b = static_cast<unsigned char>(random());
  return bytes;
}

std::vector<unsigned char> swscaleGrey(const Size& s, const std::vector<unsigned char>& bgr) {
  // Source and destination have the same size, so only the pixel format changes and no scaling
  // blurs the comparison.
  SwsContext* ctx = sws_getContext(s.width, s.height, AV_PIX_FMT_BGR24, s.width, s.height,
                                   AV_PIX_FMT_GRAY8, SWS_POINT | SWS_ACCURATE_RND, nullptr,
                                   nullptr, nullptr);
  EXPECT_NE(ctx, nullptr);
  const int* coefficients = sws_getCoefficients(SWS_CS_ITU601);
  // The two 1s select full range, where white is 255; at limited range it would be 235 and could
  // not match ours. Brightness 0 and a contrast and saturation of 1 << 16, which is 1.0 in fixed
  // point, change nothing else.
  sws_setColorspaceDetails(ctx, coefficients, 1, coefficients, 1, 0, 1 << 16, 1 << 16);
  std::vector<unsigned char> grey(static_cast<size_t>(s.width) * s.height);
  // Both formats are packed, so only the first of the four planes is used.
  const uint8_t* src[4] = {bgr.data(), nullptr, nullptr, nullptr};
  const int srcStride[4] = {s.width * 3, 0, 0, 0};
  uint8_t* dst[4] = {grey.data(), nullptr, nullptr, nullptr};
  const int dstStride[4] = {s.width, 0, 0, 0};
  sws_scale(ctx, src, srcStride, 0, s.height, dst, dstStride);
  sws_freeContext(ctx);
  return grey;
}

std::vector<uint32_t> swscaleBgr0(const Size& s, const std::vector<unsigned char>& bgr) {
  SwsContext* ctx = sws_getContext(s.width, s.height, AV_PIX_FMT_BGR24, s.width, s.height,
                                   AV_PIX_FMT_BGR0, SWS_POINT, nullptr, nullptr, nullptr);
  EXPECT_NE(ctx, nullptr);
  std::vector<uint32_t> out(static_cast<size_t>(s.width) * s.height);
  const uint8_t* src[4] = {bgr.data(), nullptr, nullptr, nullptr};
  const int srcStride[4] = {s.width * 3, 0, 0, 0};
  // The bytes are blue, green, red, unused; read as a little-endian word that is 0x00RRGGBB, the
  // layout our conversion writes.
  uint8_t* dst[4] = {reinterpret_cast<uint8_t*>(out.data()), nullptr, nullptr, nullptr};
  const int dstStride[4] = {s.width * 4, 0, 0, 0};
  sws_scale(ctx, src, srcStride, 0, s.height, dst, dstStride);
  sws_freeContext(ctx);
  for (auto& w : out) w &= 0x00FFFFFFu;  // the unused byte is swscale's to fill
  return out;
}

TEST(PixelPeer, GreyIsNeverAboveSwscaleAndAtMostOneBelow) {
  for (const auto& s : kSizes) {
    auto bgr = randomFrame(s, 1000 + s.width);
    std::vector<unsigned char> ours(bgr.size());
    GrayScaleBGR(ours.data(), bgr.data(), static_cast<unsigned>(bgr.size()));
    auto theirs = swscaleGrey(s, bgr);
    size_t above = 0, farBelow = 0;
    for (size_t i = 0; i < theirs.size(); ++i) {
      // Ours repeats the level in three bytes per pixel and swscale writes one, hence the factor
      // 3. Pure green shows the allowed gap: 149.685 is 149 here and 150 there.
      const int a = ours[3 * i], b = theirs[i];
      if (a > b) ++above;
      if (b - a > 1) ++farBelow;
    }
    // Counting first gives one message per size instead of one for each of up to two million
    // pixels.
    EXPECT_EQ(above, 0u) << s.width << "x" << s.height;
    EXPECT_EQ(farBelow, 0u) << s.width << "x" << s.height;
  }
}

TEST(PixelPeer, Rgb32EqualsSwscaleBgr0AfterTheTurnOrTheMirror) {
  for (const auto& s : kSizes) {
    auto bgr = randomFrame(s, 2000 + s.width);
    auto theirs = swscaleBgr0(s, bgr);
    const size_t n = theirs.size();
    std::vector<uint32_t> turned(n), mirrored(n);
    // Grey and gamma are off, so only the widening and the pixel order are compared.
    CMyRenderSink::RGB24toRGB32(turned.data(), bgr.data(), static_cast<unsigned>(bgr.size()),
                                s.width, false, false, 0);
    CMyRenderSink::RGB24toRGB32(mirrored.data(), bgr.data(), static_cast<unsigned>(bgr.size()),
                                s.width, true, false, 0);
    size_t turnDiff = 0, mirrorDiff = 0;
    // A half turn reverses the whole array: source pixel i lands at n - 1 - i.
    for (size_t i = 0; i < n; ++i)
      if (turned[n - 1 - i] != theirs[i]) ++turnDiff;
    // The mirror moves row y to height - 1 - y and keeps x; at 641x481 the first row lands at
    // index 480 * 641 = 307680.
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x)
        if (mirrored[static_cast<size_t>(s.height - 1 - y) * s.width + x] !=
            theirs[static_cast<size_t>(y) * s.width + x])
          ++mirrorDiff;
    EXPECT_EQ(turnDiff, 0u) << s.width << "x" << s.height;
    EXPECT_EQ(mirrorDiff, 0u) << s.width << "x" << s.height;
  }
}

}  // namespace
