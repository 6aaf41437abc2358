#pragma once
// Stand-in for the call-control wrapper: never connected; logs and reports a version only.

#include "host/standins/ICallControlWrapper.h"

namespace rivez {

class CallControlWrapper : public ICallControlWrapper {
 public:
  /// A new wrapper, owned by the caller; never null.
  static ICallControlWrapper* create();

  void logInfo(const char* format, ...) const override __attribute__((format(printf, 2, 3)));
  void logLine(const LogSite& site, const std::string& text) const override;
  void disconnect() override {}
  std::string getECCVersion() const override;
};

}  // namespace rivez
