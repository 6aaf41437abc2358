#pragma once
// Snapshot of one call server.

#include <string>

namespace nuv {
namespace ecc {

class CC_CallServerInfo {
 public:
  virtual ~CC_CallServerInfo() {}
  virtual std::string getCallServerName() = 0;
  /// cc_orvex_mode_names.
  virtual int getCallServerMode() = 0;
  /// cc_brixa_status_names.
  virtual int getCallServerStatus() = 0;
};

}  // namespace ecc
}  // namespace nuv
