/*
 * Supplies frames with memory blocks that are recycled instead of being allocated for each frame.
 * createZrlBuffer() takes a block from the pool, and the ZrlBuffer destructor gives it back, or
 * deletes it when the pool is gone. The pool owns just the free blocks; a block in use belongs to
 * its frame.
 */
#include "render/ZrlBuffer.h"

#include <new>

#include "platform/base/ScopedLock.h"

// Size 0 still allocates one byte, so a null data_ always means that the allocation failed.
ZrlDataBuffer::ZrlDataBuffer(uint32_t size)
    : data_(new (std::nothrow) unsigned char[size == 0 ? 1 : size]), size_(data_ ? size : 0) {}

ZrlDataBuffer::~ZrlDataBuffer() { delete[] data_; }

ZrlDataBufferPool::~ZrlDataBufferPool() {
  for (ZrlDataBuffer* block : free_) delete block;
}

ZrlDataBuffer* ZrlDataBufferPool::getBuffer(uint32_t size) {
  ZrlDataBuffer* found = nullptr;
  {
    nuv::ScopedLock lock(mutex_);
    for (auto it = free_.begin(); it != free_.end();) {
      // Blocks too small for this request are deleted and the first one that fits is taken. With
      // free sizes 100, 500 and 300 and a request for 300, the 100 goes, the 500 is returned and
      // the 300 stays.
      if ((*it)->getSize() < size) {
        delete *it;
        it = free_.erase(it);
      } else if (found == nullptr) {
        found = *it;
        it = free_.erase(it);
      } else {
        ++it;
      }
    }
  }
  if (found) return found;
  auto* block = new (std::nothrow) ZrlDataBuffer(size);
  if (block && block->getData() == nullptr) {
    delete block;
    return nullptr;
  }
  return block;
}

void ZrlDataBufferPool::returnBuffer(ZrlDataBuffer* block) {
  if (!block) return;
  nuv::ScopedLock lock(mutex_);
  free_.push_front(block);
}

size_t ZrlDataBufferPool::freeCount() const {
  nuv::ScopedLock lock(mutex_);
  return free_.size();
}

// dataLen_ is the requested length; a recycled block may be larger.
ZrlBuffer::ZrlBuffer(uint32_t width, uint32_t height, uint32_t length,
                     nuv::ecc::VideoLayoutEnum::VideoLayout layout,
                     std::weak_ptr<ZrlDataBufferPool> pool, ZrlDataBuffer* block)
    : layout_(layout), width_(width), height_(height), dataLen_(length), pool_(std::move(pool)),
      dataBuffer_(block) {}

ZrlBuffer::~ZrlBuffer() {
  if (auto pool = pool_.lock())
    pool->returnBuffer(dataBuffer_);
  else
    delete dataBuffer_;
}

bool ZrlBufferFactory::init() {
  if (!pool_) pool_ = std::make_shared<ZrlDataBufferPool>();
  return static_cast<bool>(pool_);
}

std::shared_ptr<ZrlBuffer> ZrlBufferFactory::createZrlBuffer(
    uint32_t width, uint32_t height, uint32_t length,
    nuv::ecc::VideoLayoutEnum::VideoLayout layout) {
  if (!pool_) return nullptr;
  ZrlDataBuffer* block = pool_->getBuffer(length);
  if (!block) return nullptr;
  try {
    return std::make_shared<ZrlBuffer>(width, height, length, layout, pool_, block);
  } catch (const std::bad_alloc&) {
    // make_shared threw before any frame owned the block, so it has to be returned here or it
    // would leak.
    pool_->returnBuffer(block);
    return nullptr;
  }
}
