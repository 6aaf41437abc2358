#pragma once
// One decoded video frame as frame listeners see it: geometry, pixel layout and a data block.
// Always held by std::shared_ptr; a listener that keeps the frame keeps a copy of the pointer.

#include <cstdint>
#include <vector>

#include "media/src/media/contract/VideoLayoutEnum.h"

class ZrlBuffer {
 public:
  enum Flags : uint32_t {
    ZRL_FLAG_FIRST_FRAME = 1,  // the first frame a render buffer logged after a new sink
  };

  ZrlBuffer(uint32_t width, uint32_t height, uint32_t length,
            nuv::ecc::VideoLayoutEnum::VideoLayout layout)
      : layout_(layout), width_(width), height_(height), data_(length) {}

  nuv::ecc::VideoLayoutEnum::VideoLayout getLayout() const { return layout_; }
  uint32_t getWidth() const { return width_; }
  uint32_t getHeight() const { return height_; }
  uint32_t getDataLen() const { return static_cast<uint32_t>(data_.size()); }
  unsigned char* getData() { return data_.data(); }
  const unsigned char* getData() const { return data_.data(); }

  ZrlBuffer& setFlag(uint32_t flag) { flags_ |= flag; return *this; }
  ZrlBuffer& unsetFlag(uint32_t flag) { flags_ &= ~flag; return *this; }
  ZrlBuffer& resetFlags() { flags_ = 0; return *this; }
  bool isFlagSet(uint32_t flag) const { return (flags_ & flag) != 0; }

 private:
  nuv::ecc::VideoLayoutEnum::VideoLayout layout_;
  uint32_t width_;
  uint32_t height_;
  std::vector<unsigned char> data_;
  uint32_t flags_ = 0;
};
