#pragma once
// What a call snapshot is built from: the CTI call (null for a call started from the host
// whose CTI call does not exist yet) and a private copy of the call's media record. Written
// once, before it is shared; read without locks afterwards.

#include "media/src/media/model/CC_CallMediaData.h"

class IDPCall;

namespace nuv {
namespace ecc {
namespace deskphone {

class CC_DPCallInfoData : public CC_CallMediaData {
 public:
  CC_DPCallInfoData(IDPCall* call, const CC_CallMediaData& media) : CC_CallMediaData(media), call_(call) {}
  IDPCall* getIDPCall() const { return call_; }

 private:
  IDPCall* call_;
};

}  // namespace deskphone
}  // namespace ecc
}  // namespace nuv
