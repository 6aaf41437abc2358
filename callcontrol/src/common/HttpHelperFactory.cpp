#include "callcontrol/src/common/HttpHelperFactory.h"

#include <mutex>

#include "callcontrol/src/common/HttpHelperImpl.h"

namespace nuv {
namespace ecc {

namespace {

std::mutex& makerMutex() {
  static std::mutex mutex;
  return mutex;
}

HttpHelperFactory::Maker& installedMaker() {
  static HttpHelperFactory::Maker maker;
  return maker;
}

}  // namespace

std::unique_ptr<ManagedHttpHelper> HttpHelperFactory::make() {
  Maker maker;
  {
    std::lock_guard<std::mutex> lock(makerMutex());
    maker = installedMaker();
  }
  if (maker) return maker();
  return std::unique_ptr<ManagedHttpHelper>(new HttpHelperImpl());
}

void HttpHelperFactory::setMaker(Maker maker) {
  std::lock_guard<std::mutex> lock(makerMutex());
  installedMaker() = std::move(maker);
}

}  // namespace ecc
}  // namespace nuv
