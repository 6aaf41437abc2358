#include "cti/quozpdu/MessageFactory.h"

#include "cti/quozpdu/CallRequests.h"
#include "cti/quozpdu/CallStateEvents.h"
#include "cti/quozpdu/DeviceMessages.h"
#include "cti/quozpdu/Heartbeat.h"
#include "cti/quozpdu/LineMessages.h"
#include "cti/quozpdu/OtherCallEvents.h"
#include "cti/quozpdu/ProviderEvents.h"
#include "cti/quozpdu/ProviderRequests.h"
#include "cti/quozpdu/Responses.h"

namespace {

template <class T>
std::unique_ptr<Message> make() {
  return std::make_unique<T>();
}

using Maker = std::unique_ptr<Message> (*)();

struct Entry {
  int pduNum;
  Maker make;
};

// One row per PDU number that has a class, ascending.
const Entry kClasses[] = {
    {0, make<FailureResponse>},
    {3, make<ProviderOpenRequest>},
    {4, make<ProviderOpenResponse>},
    {9, make<ProviderCloseRequest>},
    {10, make<ProviderCloseResponse>},
    {11, make<ProviderAllocateGlobalCallHandleRequest>},
    {12, make<ProviderAllocateGlobalCallHandleResponse>},
    {13, make<ProviderGetDeviceInfoRequest>},
    {14, make<ProviderGetDeviceInfoResponse>},
    {15, make<DeviceRegisteredEvent>},
    {16, make<DeviceOpenRequest>},
    {17, make<DeviceOpenResponse>},
    {18, make<DeviceRegisterDeviceRequest>},
    {19, make<DeviceRegisterDeviceResponse>},
    {22, make<DeviceCloseRequest>},
    {23, make<DeviceCloseResponse>},
    {24, make<DeviceGetLineInfoRequest>},
    {25, make<DeviceGetLineInfoResponse>},
    {30, make<DeviceClosedEvent>},
    {31, make<DeviceModeChangedEvent>},
    {32, make<DisplayChangedEvent>},
    {35, make<LampModeChangedEvent>},
    {36, make<RingModeChangedEvent>},
    {37, make<LineOpenRequest>},
    {38, make<LineOpenResponse>},
    {41, make<LineCloseRequest>},
    {42, make<LineCloseResponse>},
    {43, make<LineCallInitiateRequest>},
    {44, make<LineCallInitiateResponse>},
    {45, make<LineGetInfoRequest>},
    {46, make<LineGetInfoResponse>},
    {48, make<NewCallEvent>},
    {49, make<ExistingCallEvent>},
    {50, make<CallAcceptRequest>},
    {51, make<CallAcceptResponse>},
    {52, make<CallAnswerRequest>},
    {53, make<CallAnswerResponse>},
    {54, make<CallBlindConferenceRequest>},
    {55, make<CallBlindConferenceResponse>},
    {64, make<CallDialRequest>},
    {65, make<CallDialResponse>},
    {66, make<CallDisconnectRequest>},
    {67, make<CallDisconnectResponse>},
    {68, make<CallPlayDtmfRequest>},
    {69, make<CallPlayDtmfResponse>},
    {72, make<CallGetInfoRequest>},
    {73, make<CallGetInfoResponse>},
    {74, make<CallHoldRequest>},
    {75, make<CallHoldResponse>},
    {76, make<CallRedirectRequest>},
    {77, make<CallRedirectResponse>},
    {78, make<CallRetrieveRequest>},
    {79, make<CallRetrieveResponse>},
    {84, make<CallClosedEvent>},
    {85, make<CallStateChangedEvent>},
    {87, make<RingEvent>},
    {88, make<GlobalCallHandleChangedEvent>},
    {94, make<GetDeviceInfoFetchRequest>},
    {95, make<GetDeviceInfoFetchResponse>},
    {96, make<GetDeviceInfoCloseRequest>},
    {97, make<GetDeviceInfoCloseResponse>},
    {98, make<GetLineInfoFetchRequest>},
    {99, make<GetLineInfoFetchResponse>},
    {100, make<GetLineInfoCloseRequest>},
    {101, make<GetLineInfoCloseResponse>},
    {106, make<CallPlayDTMFCompleteEvent>},
    {107, make<CallConferenceStateChangedEvent>},
    {108, make<CallPartyInfoChangedEvent>},
    {112, make<DeviceInServiceEvent>},
    {113, make<LineOutOfServiceEvent>},
    {115, make<ProviderUserChangedEvent>},
    {120, make<Heartbeat>},
    {121, make<LineSetForwardRequest>},
    {122, make<LineSetForwardResponse>},
    {123, make<LineForwardEvent>},
    {126, make<ProviderOpenCompletedEvent>},
    {127, make<ProviderGetCapabilitiesRequest>},
    {128, make<ProviderGetCapabilitiesResponse>},
    {129, make<DeviceUnregisteredEvent>},
    {134, make<DeviceDataPassThroughRequest>},
    {135, make<DeviceDataPassThroughResponse>},
    {136, make<DeviceDataPassThroughEvent>},
    {141, make<CallParkRequest>},
    {142, make<CallParkResponse>},
    {172, make<CallDirectTransferRequest>},
    {173, make<CallDirectTransferResponse>},
    {174, make<CallJoinRequest>},
    {175, make<CallJoinResponse>},
    {231, make<LineCallStartMonitoringRequest>},
    {232, make<LineCallStartMonitoringResponse>},
    {242, make<DeviceDNDSetRequest>},
    {243, make<DeviceDNDSetResponse>},
    {244, make<DeviceDNDStatusChangedEvent>},
    {245, make<CallSecurityStatusUpdateEvent>},
    {279, make<ProviderDeviceLineInfoEvent>},
    {280, make<ProviderDeviceRegisteredWithLineInfoEvent>},
    {281, make<CallStateChangedEvent_V2>},
    {282, make<ProviderGetAllDevicesAndLinesRequest>},
    {283, make<ProviderGetAllDevicesAndLinesResponse>},
    {284, make<ProviderGetAllDevicesAndLinesCompletedEvent>},
    {285, make<ProviderGetSingleDeviceAndLinesRequest>},
    {286, make<ProviderGetSingleDeviceAndLinesResponse>},
    {287, make<ProviderGetSingleDeviceAndLinesCompletedEvent>},
    {288, make<ProviderDeviceUpdateRemoteDestinationRequest>},
    {289, make<ProviderDeviceUpdateRemoteDestinationResponse>},
    {290, make<ProviderDeviceAddRemoteDestinationRequest>},
    {291, make<ProviderDeviceAddRemoteDestinationResponse>},
    {292, make<ProviderDeviceRemoveRemoteDestinationRequest>},
    {293, make<ProviderDeviceRemoveRemoteDestinationResponse>},
    {294, make<ProviderDeviceConfigurationChangedEvent_V2>},
};

constexpr size_t kClassCount = sizeof kClasses / sizeof kClasses[0];
static_assert(kClassCount == 110, "110 PDU numbers have a message class");

}  // namespace

std::unique_ptr<Message> quoz::createMessage(int pduNum) {
  static const auto byNumber = [] {
    std::vector<Maker> table(kPduCount, nullptr);
    for (const Entry& e : kClasses) table[static_cast<size_t>(e.pduNum)] = e.make;
    return table;
  }();
  if (pduNum < 0 || pduNum >= kPduCount || !byNumber[static_cast<size_t>(pduNum)]) return nullptr;
  return byNumber[static_cast<size_t>(pduNum)]();
}

const std::vector<int>& quoz::messagePduNumbers() {
  static const auto numbers = [] {
    std::vector<int> list;
    for (const Entry& e : kClasses) list.push_back(e.pduNum);
    return list;
  }();
  return numbers;
}
