#include "host/LogFactory.h"

#include <mutex>

#include "platform/base/ScopedLock.h"

namespace rivez {

void LogFactory::LogShim::logInfo(const std::string& text, const LogSite& site) const {
  std::shared_ptr<ILog> provider;
  {
    nuv::ScopedLock lock(mutex_);
    provider = provider_.lock();
    if (provider) provider->logInfo(text, site);
  }
}

void LogFactory::LogShim::setProvider(const std::shared_ptr<ILog>& provider) {
  nuv::ScopedLock lock(mutex_);
  provider_ = provider;
}

LogFactory::LogShim& LogFactory::shim() {
  // Made on first use and never destroyed: threads may log while the process exits.
  static LogShim* instance = new LogShim();
  return *instance;
}

ILog* LogFactory::getLogger() { return &shim(); }

void LogFactory::setProvider(const std::shared_ptr<ILog>& provider) { shim().setProvider(provider); }

}  // namespace rivez
