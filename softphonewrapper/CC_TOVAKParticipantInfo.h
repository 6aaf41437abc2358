#pragma once
// One participant of a softphone call: a conference roster entry, or one of the two parties of
// a plain call. It keeps the snapshot it came from alive, and with it the stack reference into
// which a conference participant's reference points, so it can still be removed from the
// conference after every other owner of that snapshot is gone.

#include <memory>
#include <string>

#include "callcontrol/src/callcontrol/CC_ParticipantInfo.h"

namespace nuv {
namespace ecc {
namespace softphone {

class CC_TOVAKCallInfo;

struct CC_TOVAKParticipantInfoData {
  CC_TOVAKParticipantInfoData(std::string n, std::string num, std::string translated, std::string u,
                              std::string id, const void* ref)
      : name(std::move(n)),
        number(std::move(num)),
        translatedNumber(std::move(translated)),
        participantId(std::move(id)),
        uri(std::move(u)),
        participantRef(ref) {}
  std::string name;
  std::string number;
  std::string translatedNumber;
  std::string participantId;
  std::string uri;
  const void* participantRef;  // the stack's conference participant; null for two-party calls
};

class CC_TOVAKParticipantInfo : public CC_ParticipantInfo {
 public:
  CC_TOVAKParticipantInfo(const CC_TOVAKParticipantInfoData& data, std::shared_ptr<CC_TOVAKCallInfo> callInfo)
      : data_(data), callInfo_(std::move(callInfo)) {}

  std::string getName() override { return data_.name; }
  std::string getNumber() override { return data_.number; }
  std::string getTranslatedNumber() override { return data_.translatedNumber; }
  std::string getUri() override { return data_.uri; }
  std::string getParticipantId() override { return data_.participantId; }
  const void* getParticipantRef() const { return data_.participantRef; }

 private:
  CC_TOVAKParticipantInfoData data_;
  std::shared_ptr<CC_TOVAKCallInfo> callInfo_;
};

}  // namespace softphone
}  // namespace ecc
}  // namespace nuv
