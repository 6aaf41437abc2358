#pragma once
// One line (directory number) of the device: a live handle.

#include <memory>
#include <string>

namespace nuv {
namespace ecc {

class CC_Call;
class CC_LineInfo;

class CC_Line {
 public:
  virtual ~CC_Line() {}
  virtual std::string toString() = 0;
  virtual std::shared_ptr<CC_LineInfo> getLineInfo() = 0;
  /// A new idle call on this line; empty when none can be made.
  virtual std::shared_ptr<CC_Call> createCall() = 0;
  virtual bool setCallForwardingNumber(const std::string& destination) = 0;
  virtual bool setCallForwardingToVoicemail() = 0;
};

}  // namespace ecc
}  // namespace nuv
