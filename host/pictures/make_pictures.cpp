// Draws the pictures the program reads from its own folder and writes them into the folder
// given as the only argument:
//   no_video.bmp               320 x 240, 24-bit: a grey card with a struck-through screen,
//                              shown in place of a stalled far-end picture;
//   no_camera.bmp              320 x 240, 24-bit: the same card with a struck-through camera,
//                              shown in place of a stalled self view;
//   audio-and-camera-icon.png  64 x 64 RGBA: a microphone and a camera on a grey tile, the
//                              consent dialog's window icon.
// Run by the build; the pictures are plain shapes, so that no picture file has to be kept.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Colour {
  float r, g, b, a;
};

const Colour kCard{0x50 / 255.f, 0x55 / 255.f, 0x5b / 255.f, 1.f};
const Colour kTile{0x5f / 255.f, 0x66 / 255.f, 0x70 / 255.f, 1.f};
const Colour kInk{0xd4 / 255.f, 0xd8 / 255.f, 0xdc / 255.f, 1.f};

using Shape = std::function<bool(float x, float y)>;

Shape roundRect(float x0, float y0, float x1, float y1, float radius) {
  return [=](float x, float y) {
    if (x < x0 || x > x1 || y < y0 || y > y1) return false;
    const float dx = std::fmax(std::fmax(x0 + radius - x, x - (x1 - radius)), 0.f);
    const float dy = std::fmax(std::fmax(y0 + radius - y, y - (y1 - radius)), 0.f);
    return dx * dx + dy * dy <= radius * radius;
  };
}

Shape triangle(float ax, float ay, float bx, float by, float cx, float cy) {
  return [=](float x, float y) {
    const auto side = [](float px, float py, float qx, float qy, float x, float y) {
      return (qx - px) * (y - py) - (qy - py) * (x - px);
    };
    const float d1 = side(ax, ay, bx, by, x, y), d2 = side(bx, by, cx, cy, x, y),
                d3 = side(cx, cy, ax, ay, x, y);
    return (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
  };
}

// A line from a to b with round ends, `half` wide on each side.
Shape stroke(float ax, float ay, float bx, float by, float half) {
  return [=](float x, float y) {
    const float vx = bx - ax, vy = by - ay;
    float t = ((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy);
    t = std::fmin(std::fmax(t, 0.f), 1.f);
    const float dx = x - (ax + t * vx), dy = y - (ay + t * vy);
    return dx * dx + dy * dy <= half * half;
  };
}

// The lower half of a ring around (cx, cy).
Shape lowerArc(float cx, float cy, float radius, float half) {
  return [=](float x, float y) {
    const float d = std::hypot(x - cx, y - cy);
    return y >= cy && d >= radius - half && d <= radius + half;
  };
}

class Canvas {
 public:
  Canvas(int width, int height, Colour background)
      : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, background) {}

  // Paints the shape over what is there, 4 x 4 samples a pixel for smooth edges.
  void fill(const Shape& shape, Colour colour) {
    for (int py = 0; py < height_; ++py)
      for (int px = 0; px < width_; ++px) {
        int inside = 0;
        for (int sy = 0; sy < 4; ++sy)
          for (int sx = 0; sx < 4; ++sx)
            if (shape(px + (sx + 0.5f) / 4, py + (sy + 0.5f) / 4)) ++inside;
        if (inside == 0) continue;
        const float a = colour.a * inside / 16.f;
        Colour& d = pixels_[static_cast<size_t>(py) * width_ + px];
        const float out = a + d.a * (1 - a);
        const auto mix = [&](float c, float dc) { return (c * a + dc * d.a * (1 - a)) / out; };
        d = {mix(colour.r, d.r), mix(colour.g, d.g), mix(colour.b, d.b), out};
      }
  }

  // Uncompressed 24-bit BMP, bottom row first (every width here gives rows of whole words).
  std::vector<uint8_t> bmp() const {
    const uint32_t rowBytes = static_cast<uint32_t>(width_) * 3;
    const uint32_t pixelBytes = rowBytes * height_;
    std::vector<uint8_t> out;
    put16(out, 0x4d42);  // "BM"
    put32(out, 14 + 40 + pixelBytes);
    put32(out, 0);
    put32(out, 14 + 40);
    put32(out, 40);  // BITMAPINFOHEADER
    put32(out, width_);
    put32(out, height_);
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);  // BI_RGB
    put32(out, pixelBytes);
    put32(out, 2835);  // 72 dpi
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    for (int py = height_ - 1; py >= 0; --py)
      for (int px = 0; px < width_; ++px) {
        const Colour& c = pixels_[static_cast<size_t>(py) * width_ + px];
        out.push_back(byte(c.b));
        out.push_back(byte(c.g));
        out.push_back(byte(c.r));
      }
    return out;
  }

  // PNG, 8-bit RGBA, its image data in stored (uncompressed) deflate blocks: small pictures
  // need no compressor.
  std::vector<uint8_t> png() const {
    std::vector<uint8_t> raw;
    for (int py = 0; py < height_; ++py) {
      raw.push_back(0);  // filter type None
      for (int px = 0; px < width_; ++px) {
        const Colour& c = pixels_[static_cast<size_t>(py) * width_ + px];
        for (float v : {c.r, c.g, c.b, c.a}) raw.push_back(byte(v));
      }
    }
    std::vector<uint8_t> z = {0x78, 0x01};  // zlib header: deflate, 32 KiB window
    for (size_t at = 0; at < raw.size() || at == 0;) {
      const size_t n = std::min<size_t>(raw.size() - at, 65535);
      const bool last = at + n == raw.size();
      z.push_back(last ? 1 : 0);  // BFINAL, BTYPE 00
      z.push_back(n & 0xff);
      z.push_back(n >> 8);
      z.push_back(~n & 0xff);
      z.push_back((~n >> 8) & 0xff);
      z.insert(z.end(), raw.begin() + at, raw.begin() + at + n);
      at += n;
      if (last) break;
    }
    uint32_t s1 = 1, s2 = 0;  // Adler-32 of the uncompressed data
    for (uint8_t b : raw) {
      s1 = (s1 + b) % 65521;
      s2 = (s2 + s1) % 65521;
    }
    putBig32(z, (s2 << 16) | s1);

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> header;
    putBig32(header, width_);
    putBig32(header, height_);
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    return out;
  }

 private:
  static uint8_t byte(float v) { return static_cast<uint8_t>(std::lround(std::fmin(std::fmax(v, 0.f), 1.f) * 255)); }
  static void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(v & 0xff);
    out.push_back((v >> 8) & 0xff);
  }
  static void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
  }
  static void putBig32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back((v >> shift) & 0xff);
  }
  static uint32_t crc32(const std::vector<uint8_t>& data) {
    uint32_t crc = 0xffffffffu;
    for (uint8_t b : data) {
      crc ^= b;
      for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
    }
    return ~crc;
  }
  static void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    putBig32(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    putBig32(out, crc32(typed));
  }

  int width_, height_;
  std::vector<Colour> pixels_;
};

// The stroke through a card's sign, with a gap of the card's colour along it.
void strikeThrough(Canvas& card) {
  card.fill(stroke(100, 175, 220, 65, 10), kCard);
  card.fill(stroke(100, 175, 220, 65, 5), kInk);
}

Canvas noVideoCard() {
  Canvas card(320, 240, kCard);
  card.fill(roundRect(95, 70, 225, 160, 8), kInk);  // the screen's frame
  card.fill(roundRect(105, 80, 215, 150, 2), kCard);
  card.fill(roundRect(152, 159, 168, 174, 0), kInk);  // its foot
  card.fill(roundRect(125, 172, 195, 180, 3), kInk);
  strikeThrough(card);
  return card;
}

Canvas noCameraCard() {
  Canvas card(320, 240, kCard);
  card.fill(roundRect(90, 85, 190, 155, 12), kInk);  // the camera's body
  card.fill(triangle(180, 120, 230, 88, 230, 152), kInk);  // its lens
  strikeThrough(card);
  return card;
}

Canvas audioAndCameraIcon() {
  Canvas icon(64, 64, {0, 0, 0, 0});
  icon.fill(roundRect(2, 2, 62, 62, 12), kTile);
  icon.fill(stroke(20, 17, 20, 29, 6), kInk);  // the microphone: capsule, cradle, stand, base
  icon.fill(lowerArc(20, 29, 10, 1.6f), kInk);
  icon.fill(stroke(20, 39, 20, 47, 1.6f), kInk);
  icon.fill(stroke(14, 47, 26, 47, 1.6f), kInk);
  icon.fill(roundRect(32, 24, 48, 40, 3), kInk);  // the camera: body and lens
  icon.fill(triangle(46, 32, 58, 24, 58, 40), kInk);
  return icon;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (out) return true;
  std::fprintf(stderr, "make_pictures: cannot write %s\n", path.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_pictures <folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  const bool ok = writeFile(folder + "/no_video.bmp", noVideoCard().bmp()) &&
                  writeFile(folder + "/no_camera.bmp", noCameraCard().bmp()) &&
                  writeFile(folder + "/audio-and-camera-icon.png", audioAndCameraIcon().png());
  return ok ? 0 : 1;
}
