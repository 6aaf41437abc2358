#pragma once
// Reads the window's fallback pictures ("no_video.bmp", "no_camera.bmp"): uncompressed BMP
// files of 24 or 32 bits per pixel, rows stored bottom-up or top-down, turned into a picture
// (40-byte header, then blue-green-red pixels bottom row first with no row padding). Sizes in
// the header are checked against the file before anything is allocated.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "render/VonkRender/src/VonkRenderTypes.h"

/// Largest width or height accepted; the window never shows more.
constexpr int kBmpMaxDimension = 4096;

/// A picture block; the header is at its start.
using PictureBlock = std::unique_ptr<unsigned char[]>;

/// The picture, or null with `error` set to the reason.
PictureBlock ReadBmpPicture(const uint8_t* data, size_t length, std::string* error = nullptr);
/// Reads a whole file (at most 64 MB) and decodes it; null when missing or malformed.
PictureBlock LoadBmpPictureFile(const std::string& path, std::string* error = nullptr);

inline tagBITMAPINFOHEADER* PictureHeader(const PictureBlock& block) {
  return reinterpret_cast<tagBITMAPINFOHEADER*>(block.get());
}
