#pragma once
// One line (directory number or intercom button) of the softphone, a live handle onto the
// stack's line: it makes calls on the line and sets call forwarding, to a number or to
// voicemail, by placing a forward-all feature call.
//
// Every operation but toString and getID holds the owner mutex (re-entrant) through its stack
// calls, so the store's invalidation never interleaves with one; a line cut off from its
// service refuses silently.

#include <memory>
#include <string>

#include "callcontrol/src/callcontrol/CC_Line.h"
#include "callcontrol/src/utilities/wrapper/WrapperStore.h"
#include "softphonewrapper/TOVAKServiceHelper.h"

namespace nuv {
namespace ecc {
namespace softphone {

class CC_TOVAKLine : public CC_Line, public WrapperObject<TOVAKServiceHelper> {
 public:
  explicit CC_TOVAKLine(unsigned short lineId) : lineId_(lineId) {}

  std::string toString() override;
  std::shared_ptr<CC_LineInfo> getLineInfo() override;
  /// A call on this line; empty when not in service or the stack refuses (not a line button).
  std::shared_ptr<CC_Call> createCall() override;
  /// True when the stack took the forwarding request; the line's next snapshots show the
  /// outcome. An empty number clears forwarding.
  bool setCallForwardingNumber(const std::string& number) override;
  bool setCallForwardingToVoicemail() override;

  void doInvalidate() override {}
  unsigned short getID();

  /// The forward-all feature call. `gateReserved`: the caller has already closed the
  /// service's feature-call gate for this request.
  bool setCallForwarding(const std::string& number, bool voicemail, bool gateReserved = false);

 private:
  const unsigned short lineId_;
};

}  // namespace softphone
}  // namespace ecc
}  // namespace nuv
