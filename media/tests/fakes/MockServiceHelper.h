/*
 * Stands in for the service that owns a call, so that a test decides what the call is told about
 * service state, bandwidths and the media provider, and can check the events it raises. Media code
 * reaches the provider through getMediaProvider, which returns null until the test sets an action.
 */
#pragma once
// gmock fake of a call's owner (the service as the media call sees it).

#include <gmock/gmock.h>

#include <memory>
#include <string>

#include "callcontrol/src/callcontrol/CC_Call.h"
#include "callcontrol/src/callcontrol/CC_CallInfo.h"
#include "media/src/media/model/ServiceHelper.h"

namespace fakes {

using namespace nuv::ecc;

class MockServiceHelper : public ServiceHelper {
 public:
  virtual ~MockServiceHelper() {}
  // With no action set the result is an empty string, not the number passed in.
  MOCK_METHOD(std::string, translateWithADR, (const std::string&), (override));
  MOCK_METHOD(std::string, translateWithDLR, (const std::string&), (override));
  MOCK_METHOD(bool, isInService, (), (override));
  MOCK_METHOD(cc_sdp_direction_t, getDefaultVideoOffer, (), (override));
  MOCK_METHOD(void, raiseCallEvent,
              (CC_CallEventEnum::CC_CallEvent, std::shared_ptr<CC_Call>,
               std::shared_ptr<CC_CallInfo>),
              (override));
  MOCK_METHOD(MediaProvider*, getMediaProvider, (), (override));
  MOCK_METHOD(bool, getClientTxFastAdaptationPolicy, (std::shared_ptr<CC_Call>), (override));
  // The extra parentheses around the type are needed: the preprocessor would otherwise split
  // Units<int, -1> at its comma into two macro arguments.
  MOCK_METHOD((Units<int, -1>), getClientTxBandwidth, (std::shared_ptr<CC_Call>), (override));
  MOCK_METHOD((Units<int, -1>), getClientRxBandwidth, (std::shared_ptr<CC_Call>), (override));
  MOCK_METHOD((Units<int, -1>), getClientTxMaxBandwidth, (), (override));
  MOCK_METHOD((Units<int, -1>), getClientRxMaxBandwidth, (), (override));
  MOCK_METHOD((Units<int, -1>), getSystemMaxBandwidth, (), (override));
  MOCK_METHOD(void, setMediaStartingRxBandwidth, (void*, int, (Units<int, -1>)), (override));
  MOCK_METHOD(void, setMediaRxMaxBandwidth, (void*, int, (Units<int, -1>)), (override));
};

}  // namespace fakes
