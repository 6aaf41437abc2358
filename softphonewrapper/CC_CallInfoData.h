#pragma once
// The three sources of one call snapshot, captured together: the stack's call-information
// reference (one reference held for the record's whole life, so participant references into
// it stay valid), a copy of the call's media record and a copy of the call's own record, with
// the call's duration at capture time.

#include <cstdint>

#include "media/src/media/model/CC_CallMediaData.h"
#include "softphonewrapper/CC_TOVAKCallData.h"

namespace nuv {
namespace ecc {
namespace softphone {

class CC_CallInfoData {
 public:
  /// Takes a stack reference to `callInfoRef` (when not null).
  CC_CallInfoData(void* callInfoRef, const CC_CallMediaData& mediaData, const CC_TOVAKCallData& callData);
  ~CC_CallInfoData();
  CC_CallInfoData(const CC_CallInfoData&) = delete;
  CC_CallInfoData& operator=(const CC_CallInfoData&) = delete;

  void* getCallInfoRef() const { return callInfoRef_; }
  /// Seconds: -1 without a start time, up to now while the call runs, else end minus start
  /// (never below 0).
  int32_t getDuration() const { return duration_; }

  const CC_TOVAKCallData callData;
  const CC_CallMediaData mediaData;

  /// The duration rule, for a start and end time (0: unset) at `now`.
  static int32_t durationOf(int32_t start, int32_t end, int32_t now);

 private:
  void* callInfoRef_;
  int32_t duration_;
};

}  // namespace softphone
}  // namespace ecc
}  // namespace nuv
