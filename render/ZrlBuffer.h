#pragma once
// One decoded video frame as frame listeners see it, and the pool its bytes come from.
// A frame's block is lent by a ZrlDataBufferPool and goes back to it when the frame dies (or is
// freed when the pool is gone), so steady video at one size allocates no frame memory.
// Frames are always held by std::shared_ptr; a listener that keeps one keeps a copy.

#include <cstdint>
#include <list>
#include <memory>

#include "media/src/media/contract/VideoLayoutEnum.h"
#include "platform/base/Mutex.h"

/// One heap block of frame bytes; its capacity never changes.
class ZrlDataBuffer {
 public:
  explicit ZrlDataBuffer(uint32_t size);
  virtual ~ZrlDataBuffer();
  ZrlDataBuffer(const ZrlDataBuffer&) = delete;
  ZrlDataBuffer& operator=(const ZrlDataBuffer&) = delete;

  unsigned char* getData() { return data_; }
  uint32_t getSize() const { return size_; }

 private:
  unsigned char* data_;
  uint32_t size_;
};

/// Free blocks waiting for reuse. Thread-safe; owns the blocks in its list.
class ZrlDataBufferPool {
 public:
  ZrlDataBufferPool() = default;
  ~ZrlDataBufferPool();
  ZrlDataBufferPool(const ZrlDataBufferPool&) = delete;
  ZrlDataBufferPool& operator=(const ZrlDataBufferPool&) = delete;

  /// A block of at least size bytes: the first free one large enough, else a new one of exactly
  /// size bytes. Every free block too small for size is released on the way (a larger stream
  /// purges the smaller blocks in one pass). Null only when no memory can be had.
  ZrlDataBuffer* getBuffer(uint32_t size);
  /// Puts the block at the front, so it is the first candidate next time.
  void returnBuffer(ZrlDataBuffer* block);

  /// Blocks waiting in the free list.
  size_t freeCount() const;

 private:
  mutable nuv::Mutex mutex_;
  std::list<ZrlDataBuffer*> free_;
};

class ZrlBuffer {
 public:
  enum Flags : uint32_t {
    ZRL_FLAG_FIRST_FRAME = 1,  // the first frame a render buffer logged after a new sink
  };

  /// Takes ownership of block; it goes back to pool (if that still exists) on destruction.
  ZrlBuffer(uint32_t width, uint32_t height, uint32_t length,
            nuv::ecc::VideoLayoutEnum::VideoLayout layout,
            std::weak_ptr<ZrlDataBufferPool> pool, ZrlDataBuffer* block);
  ~ZrlBuffer();
  ZrlBuffer(const ZrlBuffer&) = delete;
  ZrlBuffer& operator=(const ZrlBuffer&) = delete;

  nuv::ecc::VideoLayoutEnum::VideoLayout getLayout() const { return layout_; }
  uint32_t getWidth() const { return width_; }
  uint32_t getHeight() const { return height_; }
  /// The frame's bytes; the block may be larger.
  uint32_t getDataLen() const { return dataLen_; }
  unsigned char* getData() { return dataBuffer_->getData(); }
  const unsigned char* getData() const { return dataBuffer_->getData(); }
  /// The lent block's capacity.
  uint32_t getCapacity() const { return dataBuffer_->getSize(); }

  ZrlBuffer& setFlag(uint32_t flag) { flags_ |= flag; return *this; }
  ZrlBuffer& unsetFlag(uint32_t flag) { flags_ &= ~flag; return *this; }
  ZrlBuffer& resetFlags() { flags_ = 0; return *this; }
  bool isFlagSet(uint32_t flag) const { return (flags_ & flag) != 0; }

 private:
  nuv::ecc::VideoLayoutEnum::VideoLayout layout_;
  uint32_t width_;
  uint32_t height_;
  uint32_t dataLen_;
  std::weak_ptr<ZrlDataBufferPool> pool_;
  ZrlDataBuffer* dataBuffer_;
  uint32_t flags_ = 0;
};

/// Makes frames whose blocks come from its pool.
class ZrlBufferFactory {
 public:
  /// Makes the pool; true when it exists afterwards.
  bool init();
  /// A frame with a block of at least length bytes (no size is derived from the layout), or an
  /// empty pointer when no block could be had or init() was not called.
  std::shared_ptr<ZrlBuffer> createZrlBuffer(uint32_t width, uint32_t height, uint32_t length,
                                             nuv::ecc::VideoLayoutEnum::VideoLayout layout);
  const std::shared_ptr<ZrlDataBufferPool>& pool() const { return pool_; }

 private:
  std::shared_ptr<ZrlDataBufferPool> pool_;
};
