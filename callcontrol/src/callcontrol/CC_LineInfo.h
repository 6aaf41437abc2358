#pragma once
// Immutable snapshot of one line.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "callcontrol/src/callcontrol/enums/CC_CallStateEnum.h"
#include "callcontrol/src/callcontrol/enums/CC_LineCapabilityEnum.h"

namespace nuv {
namespace ecc {

class CC_Call;

class CC_LineInfo {
 public:
  virtual ~CC_LineInfo() {}
  virtual int getInstance() = 0;
  virtual std::string getName() = 0;
  virtual std::string getLabel() = 0;
  virtual std::string getNumber() = 0;
  virtual std::string getTranslatedNumber() = 0;
  virtual std::string getExternalNumber() = 0;
  virtual int getButton() = 0;
  /// Feature id of the button.
  virtual int getLineType() = 0;
  virtual std::string getIntercomCode() = 0;
  /// True when registered.
  virtual bool getRegState() = 0;
  virtual bool isCallForwardingActive() = 0;
  virtual std::string getCallForwardingNumber() = 0;
  virtual bool isCallForwardingToVoicemail() = 0;
  virtual std::vector<std::shared_ptr<CC_Call> > getCalls() = 0;
  virtual std::vector<std::shared_ptr<CC_Call> > getCallsByState(
      CC_CallStateEnum::CC_CallState state) = 0;
  virtual bool getMWIStatus() = 0;
  virtual int getMWIType() = 0;
  virtual int getMWINewMsgCount() = 0;
  virtual int getMWIOldMsgCount() = 0;
  virtual int getMWIPrioNewMsgCount() = 0;
  virtual int getMWIPrioOldMsgCount() = 0;
  virtual bool hasCapability(CC_LineCapabilityEnum::CC_LineCapability capability) = 0;
  virtual std::set<CC_LineCapabilityEnum::CC_LineCapability> getCapabilitySet() = 0;
};

}  // namespace ecc
}  // namespace nuv
