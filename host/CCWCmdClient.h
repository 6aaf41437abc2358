#pragma once
// Loads the call-control wrapper at start-up, releases it at shutdown, and passes host log
// lines to it while it is loaded (lines before the load or after the release are dropped).
// Thread-safe; its mutex also serialises log lines with the release.

#include <functional>

#include "host/ICCWCmdClient.h"
#include "platform/base/Mutex.h"

namespace rivez {

class CCWCmdClient : public ICCWCmdClient {
 public:
  void logInfo(const std::string& text, const LogSite& site) const override;
  void loadCallControlWrapper() override;
  ICallControlWrapper* getCallControlWrapper() const override;
  void releaseCallControlWrapper() override;

  /// Makes the wrapper loadCallControlWrapper loads (the client owns it). The program's real
  /// wrapper unless set; only a test build of the program sets another, before the host starts.
  using WrapperMaker = std::function<ICallControlWrapper*()>;
  static void setWrapperMaker(WrapperMaker maker);

 private:
  ICallControlWrapper* wrapper_ = nullptr;  // owned
  mutable nuv::Mutex mutex_;
};

}  // namespace rivez
