#include "host/MessageId.h"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include "platform/base/Mutex.h"
#include "platform/base/ScopedLock.h"

namespace rivez {

std::string MessageId::getNext() {
  // One generator, seeded once from the system's random source, kept under the lock: the
  // ids need to be unique and unguessable, not fresh generator state each time.
  static nuv::Mutex mutex;
  static boost::uuids::random_generator* generator = nullptr;
  nuv::ScopedLock lock(mutex);
  if (!generator) generator = new boost::uuids::random_generator();  // lives until exit
  return boost::uuids::to_string((*generator)());
}

}  // namespace rivez
