#include "softphonewrapper/CC_CallInfoData.h"

#include <ctime>
#include <mutex>

#include "sipstack/ccapp/ccapi_call.h"

namespace nuv {
namespace ecc {
namespace softphone {

namespace {

// Records are made on one thread and dropped on whichever thread lets go of the last
// snapshot: taking and giving back stack references is serialised here.
std::mutex& referenceMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

CC_CallInfoData::CC_CallInfoData(void* callInfoRef, const CC_CallMediaData& media, const CC_TOVAKCallData& call)
    : callData(call), mediaData(media), callInfoRef_(callInfoRef) {
  if (callInfoRef_) {
    std::lock_guard<std::mutex> lock(referenceMutex());
    CCAPI_Call_retainCallInfo(static_cast<cc_callinfo_ref_t>(callInfoRef_));
  }
  duration_ = durationOf(callData.startTime, callData.endTime, static_cast<int32_t>(std::time(nullptr)));
}

CC_CallInfoData::~CC_CallInfoData() {
  if (callInfoRef_) {
    std::lock_guard<std::mutex> lock(referenceMutex());
    CCAPI_Call_releaseCallInfo(static_cast<cc_callinfo_ref_t>(callInfoRef_));
  }
}

int32_t CC_CallInfoData::durationOf(int32_t start, int32_t end, int32_t now) {
  if (start == 0) return -1;
  if (end == 0) return now > start ? now - start : 0;
  return end > start ? end - start : 0;
}

}  // namespace softphone
}  // namespace ecc
}  // namespace nuv
