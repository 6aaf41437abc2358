#pragma once
// An immutable snapshot of one softphone line: name, label, number (and its directory-lookup
// translation), registration, forwarding and message-waiting state, the line's calls (feature
// calls left out) and the line capabilities a client may use now. It holds one reference on
// the stack's copy of the line record for its whole life; a null reference answers the
// defaults (empty texts, 0, false).
//
// The capability set is computed on the first question, under the snapshot's own lock, so a
// snapshot may be shared between threads; everything else is read-only after the factory.

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "callcontrol/src/callcontrol/CC_LineInfo.h"
#include "callcontrol/src/utilities/wrapper/WrapperStore.h"
#include "softphonewrapper/TOVAKLineInfoData.h"
#include "softphonewrapper/TOVAKServiceHelper.h"

namespace nuv {
namespace ecc {
namespace softphone {

class CC_TOVAKLineInfo : public CC_LineInfo, public WrapperSnapshotObject<TOVAKServiceHelper> {
 public:
  explicit CC_TOVAKLineInfo(const TOVAKLineInfoData& data);
  ~CC_TOVAKLineInfo() override;
  CC_TOVAKLineInfo(const CC_TOVAKLineInfo&) = delete;
  CC_TOVAKLineInfo& operator=(const CC_TOVAKLineInfo&) = delete;

  int getInstance() override;
  std::string getName() override;
  std::string getLabel() override;
  std::string getNumber() override;
  std::string getTranslatedNumber() override;
  std::string getExternalNumber() override;
  int getButton() override;
  /// 9 a directory-number line, 23 an intercom line, 0 none.
  int getLineType() override;
  std::string getIntercomCode() override;
  bool getRegState() override;
  bool isCallForwardingActive() override;
  std::string getCallForwardingNumber() override;
  /// The destination is the stack's "Voicemail" phrase or the voicemail pilot number.
  bool isCallForwardingToVoicemail() override;
  std::vector<std::shared_ptr<CC_Call>> getCalls() override;
  std::vector<std::shared_ptr<CC_Call>> getCallsByState(CC_CallStateEnum::CC_CallState state) override;
  bool getMWIStatus() override;
  int getMWIType() override;
  int getMWINewMsgCount() override;
  int getMWIOldMsgCount() override;
  int getMWIPrioNewMsgCount() override;
  int getMWIPrioOldMsgCount() override;
  bool hasCapability(CC_LineCapabilityEnum::CC_LineCapability capability) override;
  std::set<CC_LineCapabilityEnum::CC_LineCapability> getCapabilitySet() override;

  void useOwner(TOVAKServiceHelper* owner) override;

  /// Whether the line's stack record grants the stack call capability (0 to 26).
  bool hasFeature(int stackCapability);

 private:
  void generateCapabilities();

  void* ref_;
  const unsigned short lineId_;
  std::vector<std::shared_ptr<CC_Call>> calls_;
  bool featureCallAllowed_ = false;
  std::string voicemailPilotNumber_;
  std::string translatedNumber_;
  std::mutex capabilitiesMutex_;
  std::set<CC_LineCapabilityEnum::CC_LineCapability> capabilities_;
};

}  // namespace softphone
}  // namespace ecc
}  // namespace nuv
