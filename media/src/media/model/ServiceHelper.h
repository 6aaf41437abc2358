#pragma once
// The owner of a call as the call's media side sees it: the softphone and desk-phone services
// implement it. The media call raises its events through it and asks it for the media
// provider, the client's bandwidth wishes and the system maximum, and tells it the starting
// and maximum receive bandwidths of its media group. Bandwidths are bit/s, -1 for none.
//
// Not an owning interface: nobody deletes a service through it.

#include <memory>
#include <string>

#include "callcontrol/src/callcontrol/cc_stack_types.h"
#include "callcontrol/src/callcontrol/enums/CC_CallEventEnum.h"
#include "media/src/media/contract/Units.h"

namespace nuv {
namespace ecc {

class CC_Call;
class CC_CallInfo;
class MediaProvider;

class ServiceHelper {
 public:
  /// The number as the application dial rules translate it.
  virtual std::string translateWithADR(const std::string& number) = 0;
  /// The number as the directory lookup rules translate it.
  virtual std::string translateWithDLR(const std::string& number) = 0;
  virtual bool isInService() = 0;
  virtual cc_sdp_direction_t getDefaultVideoOffer() = 0;
  virtual void raiseCallEvent(CC_CallEventEnum::CC_CallEvent event, std::shared_ptr<CC_Call> call,
                              std::shared_ptr<CC_CallInfo> info) = 0;
  /// Null when the service runs without media.
  virtual MediaProvider* getMediaProvider() = 0;
  virtual bool getClientTxFastAdaptationPolicy(std::shared_ptr<CC_Call> call) = 0;
  /// The client's starting bandwidths for the call.
  virtual Units<int, -1> getClientTxBandwidth(std::shared_ptr<CC_Call> call) = 0;
  virtual Units<int, -1> getClientRxBandwidth(std::shared_ptr<CC_Call> call) = 0;
  /// The service's configured default maxima.
  virtual Units<int, -1> getClientTxMaxBandwidth() = 0;
  virtual Units<int, -1> getClientRxMaxBandwidth() = 0;
  virtual Units<int, -1> getSystemMaxBandwidth() = 0;
  virtual void setMediaStartingRxBandwidth(void* callHandle, int groupId,
                                           Units<int, -1> bandwidth) = 0;
  virtual void setMediaRxMaxBandwidth(void* callHandle, int groupId, Units<int, -1> bandwidth) = 0;

 protected:
  ~ServiceHelper() {}
};

}  // namespace ecc
}  // namespace nuv
