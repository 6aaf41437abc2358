#pragma once
// The process's one host log: a shim that every host object holds as a plain ILog pointer
// and that forwards each line to its provider (the command client) while the provider lives.

#include <memory>

#include "host/ILog.h"
#include "platform/base/Mutex.h"

namespace rivez {

class LogFactory {
 public:
  class LogShim : public ILog {
   public:
    void logInfo(const std::string& text, const LogSite& site) const override;
    void setProvider(const std::shared_ptr<ILog>& provider);

   private:
    std::weak_ptr<ILog> provider_;
    mutable nuv::Mutex mutex_;
  };

  /// The shim; never null. Lives until the process exits.
  static ILog* getLogger();
  /// Makes the shim forward to provider (held weakly).
  static void setProvider(const std::shared_ptr<ILog>& provider);

 private:
  static LogShim& shim();
};

}  // namespace rivez
