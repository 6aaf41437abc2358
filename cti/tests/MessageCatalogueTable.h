/*
 * Supplies the expected values for tests that walk the whole catalogue. A test loops over
 * classTable(), creates the message for a row's PDU number through the factory, and compares the
 * result with the row; wordsAt() picks the size that applies at the protocol version being tested.
 * The data is constant once built, so tests can share it in any order. A change to a message's
 * layout or to the set of messages has to be entered here as well, or the factory tests fail.
 */
#pragma once
// The message catalogue as the protocol's layout tables give it, typed by hand: every PDU
// number that has a class, its class name, its base, and its fixed size in words from each
// version on. The tests hold the code to these tables; nothing here is derived from the
// classes' field lists.

#include <cstdint>
#include <string>
#include <vector>

namespace ctitest {

// Names the most specific base of a class, not every base it has. A call request is listed as
// CallRequest and not also as LineRequest, and hasBase() in MessageFactory_test.cpp rejects a row
// that names too general a base. Response, for example, fits only messages that are neither a
// DeviceResponse nor a LineResponse. A new enumerator needs its own case there, since a value
// without one ends in false. `Message` marks a class outside the request, response and event
// families, as Heartbeat is.
enum class Base {
  Request,
  DeviceRequest,
  LineRequest,
  CallRequest,
  Response,
  DeviceResponse,
  LineResponse,
  ProviderEvent,
  DeviceEvent,
  LineEvent,
  CallEvent,
  Message,
};

// One step in the growth of a message's fixed part. A step holds until the `from` of the next one,
// and the last has no upper end. DeviceRegisteredEvent, for example, takes 13 words below version
// 0xA0000, 19 from there up to 0xDFFFF, and 20 from 0xE0000 on.
struct SizeStep {
  uint32_t from;  // the size holds from this version on
  // Counts four-byte words of the fixed part without the header, and is the total at that version,
  // not the words added by the step. Fields inherited from the base are included: a plain Response
  // has 2, its sequence number and result. Zero is a valid size and means the message has no fixed
  // part.
  int words;
};

// What the tests expect of one message class. Adding a row also means raising the count of 110 in
// MessageFactory_test.cpp, and the factory must both create the class and list its number.
struct ClassRow {
  // Must be unique: the factory test gathers the numbers in a set, and a repeated one would leave
  // the set smaller than the table. Zero is a real number here, that of FailureResponse, so it
  // can't serve as a mark for "no message".
  int pdu;
  // Compared character for character with the demangled name of the object the factory returns, so
  // it has to be spelt as the class is, suffixes such as _V2 included. It points to a string
  // literal, which lives as long as the program, so nothing has to free it.
  const char* name;
  Base base;
  std::vector<SizeStep> sizes;  // ascending `from`; the first from 0
};

// Gives the size that applies at `version` by going through all steps and keeping the last one
// already reached. This relies on the ascending order of `sizes`; with steps out of order a later,
// smaller `from` would win. For CallRedirectRequest at 0xA0002 the steps from 0 and from 0x90000
// both match and 0xE0000 does not, so the result goes from 20 to 21 and stays there.
inline int wordsAt(const ClassRow& row, uint32_t version) {
  // Remains -1 only if no step matches. Zero would not do for that, as it is the true size of
  // messages such as Heartbeat. A row whose first step starts at 0 matches every version.
  int words = -1;
  for (const SizeStep& s : row.sizes)
    if (version >= s.from) words = s.words;
  return words;
}

// Returns the same table on every call, so callers may keep references to rows while the program
// runs. As the function is inline, all test files that include this header share one table instead
// of each building its own.
inline const std::vector<ClassRow>& classTable() {
  // Built on the first call, and the language makes that first initialisation safe when several
  // threads arrive together. The group comments inside are for the reader only: the factory test
  // sorts the numbers before comparing them, so a row may stand anywhere.
  static const std::vector<ClassRow> rows = {
      // Provider events
      {15, "DeviceRegisteredEvent", Base::ProviderEvent, {{0, 13}, {0xA0000, 19}, {0xE0000, 20}}},
      {115, "ProviderUserChangedEvent", Base::ProviderEvent, {{0, 7}, {0xE0000, 8}}},
      {126, "ProviderOpenCompletedEvent", Base::ProviderEvent, {{0, 12}, {0xE0000, 18}}},
      {129, "DeviceUnregisteredEvent", Base::ProviderEvent, {{0, 9}, {0xE0000, 10}}},
      {279, "ProviderDeviceLineInfoEvent", Base::ProviderEvent, {{0, 26}}},
      {280, "ProviderDeviceRegisteredWithLineInfoEvent", Base::ProviderEvent, {{0, 22}}},
      {284, "ProviderGetAllDevicesAndLinesCompletedEvent", Base::ProviderEvent, {{0, 0}}},
      {287, "ProviderGetSingleDeviceAndLinesCompletedEvent", Base::ProviderEvent, {{0, 0}}},
      {294, "ProviderDeviceConfigurationChangedEvent_V2", Base::ProviderEvent, {{0, 5}}},
      // Provider requests
      {3, "ProviderOpenRequest", Base::Request, {{0, 23}, {0xC0000, 26}, {0xE0000, 27}}},
      {9, "ProviderCloseRequest", Base::Request, {{0, 1}}},
      {11, "ProviderAllocateGlobalCallHandleRequest", Base::Request, {{0, 1}}},
      {13, "ProviderGetDeviceInfoRequest", Base::Request, {{0, 2}}},
      {16, "DeviceOpenRequest", Base::Request, {{0, 7}}},
      {18, "DeviceRegisterDeviceRequest", Base::Request, {{0, 23}}},
      {24, "DeviceGetLineInfoRequest", Base::Request, {{0, 3}}},
      {37, "LineOpenRequest", Base::Request, {{0, 11}}},
      {94, "GetDeviceInfoFetchRequest", Base::Request, {{0, 3}}},
      {96, "GetDeviceInfoCloseRequest", Base::Request, {{0, 2}}},
      {98, "GetLineInfoFetchRequest", Base::Request, {{0, 3}}},
      {100, "GetLineInfoCloseRequest", Base::Request, {{0, 2}}},
      {127, "ProviderGetCapabilitiesRequest", Base::Request, {{0, 1}}},
      {282, "ProviderGetAllDevicesAndLinesRequest", Base::Request, {{0, 1}}},
      {285, "ProviderGetSingleDeviceAndLinesRequest", Base::Request, {{0, 3}}},
      {288, "ProviderDeviceUpdateRemoteDestinationRequest", Base::Request, {{0, 12}}},
      {290, "ProviderDeviceAddRemoteDestinationRequest", Base::Request, {{0, 10}}},
      {292, "ProviderDeviceRemoveRemoteDestinationRequest", Base::Request, {{0, 5}}},
      // Call requests
      {50, "CallAcceptRequest", Base::CallRequest, {{0, 8}}},
      {52, "CallAnswerRequest", Base::CallRequest, {{0, 8}}},
      {54, "CallBlindConferenceRequest", Base::CallRequest, {{0, 13}}},
      {64, "CallDialRequest", Base::CallRequest, {{0, 7}}},
      {66, "CallDisconnectRequest", Base::CallRequest, {{0, 5}}},
      {68, "CallPlayDtmfRequest", Base::CallRequest, {{0, 10}}},
      {72, "CallGetInfoRequest", Base::CallRequest, {{0, 5}}},
      {74, "CallHoldRequest", Base::CallRequest, {{0, 5}}},
      {76, "CallRedirectRequest", Base::CallRequest, {{0, 20}, {0x90000, 21}, {0xE0000, 23}}},
      {78, "CallRetrieveRequest", Base::CallRequest, {{0, 5}}},
      {141, "CallParkRequest", Base::CallRequest, {{0, 8}}},
      {172, "CallDirectTransferRequest", Base::CallRequest, {{0, 7}}},
      {174, "CallJoinRequest", Base::CallRequest, {{0, 9}}},
      // Responses without fields of their own
      {10, "ProviderCloseResponse", Base::Response, {{0, 2}}},
      {23, "DeviceCloseResponse", Base::DeviceResponse, {{0, 4}}},
      {42, "LineCloseResponse", Base::LineResponse, {{0, 4}}},
      {51, "CallAcceptResponse", Base::Response, {{0, 2}}},
      {53, "CallAnswerResponse", Base::Response, {{0, 2}}},
      {55, "CallBlindConferenceResponse", Base::Response, {{0, 2}}},
      {65, "CallDialResponse", Base::Response, {{0, 2}}},
      {67, "CallDisconnectResponse", Base::Response, {{0, 2}}},
      {69, "CallPlayDtmfResponse", Base::Response, {{0, 2}}},
      {75, "CallHoldResponse", Base::Response, {{0, 2}}},
      {77, "CallRedirectResponse", Base::Response, {{0, 2}}},
      {79, "CallRetrieveResponse", Base::Response, {{0, 2}}},
      {97, "GetDeviceInfoCloseResponse", Base::Response, {{0, 2}}},
      {101, "GetLineInfoCloseResponse", Base::Response, {{0, 2}}},
      {122, "LineSetForwardResponse", Base::LineResponse, {{0, 4}}},
      {173, "CallDirectTransferResponse", Base::Response, {{0, 2}}},
      {175, "CallJoinResponse", Base::Response, {{0, 2}}},
      {243, "DeviceDNDSetResponse", Base::DeviceResponse, {{0, 4}}},
      {283, "ProviderGetAllDevicesAndLinesResponse", Base::Response, {{0, 2}}},
      {286, "ProviderGetSingleDeviceAndLinesResponse", Base::Response, {{0, 2}}},
      {289, "ProviderDeviceUpdateRemoteDestinationResponse", Base::Response, {{0, 2}}},
      {291, "ProviderDeviceAddRemoteDestinationResponse", Base::Response, {{0, 2}}},
      {293, "ProviderDeviceRemoveRemoteDestinationResponse", Base::Response, {{0, 2}}},
      // Responses with fields
      {0, "FailureResponse", Base::Response, {{0, 4}}},
      {4, "ProviderOpenResponse", Base::Response, {{0, 12}}},
      {12, "ProviderAllocateGlobalCallHandleResponse", Base::Response, {{0, 4}}},
      {14, "ProviderGetDeviceInfoResponse", Base::Response, {{0, 3}}},
      {17, "DeviceOpenResponse", Base::DeviceResponse, {{0, 7}}},
      {19, "DeviceRegisterDeviceResponse", Base::DeviceResponse, {{0, 7}}},
      {25, "DeviceGetLineInfoResponse", Base::Response, {{0, 3}}},
      {38, "LineOpenResponse", Base::LineResponse, {{0, 5}}},
      {44, "LineCallInitiateResponse", Base::LineResponse, {{0, 6}}},
      {46, "LineGetInfoResponse", Base::LineResponse, {{0, 32}}},
      {73, "CallGetInfoResponse", Base::Response, {{0, 77}}},
      {95, "GetDeviceInfoFetchResponse", Base::Response, {{0, 7}, {0xE0000, 11}}},
      {99, "GetLineInfoFetchResponse", Base::Response, {{0, 7}}},
      {128, "ProviderGetCapabilitiesResponse", Base::Response, {{0, 5}}},
      {135, "DeviceDataPassThroughResponse", Base::DeviceResponse, {{0, 6}}},
      {142, "CallParkResponse", Base::Response, {{0, 6}}},
      {232, "LineCallStartMonitoringResponse", Base::LineResponse, {{0, 6}}},
      // Line requests and events
      {41, "LineCloseRequest", Base::LineRequest, {{0, 3}}},
      {43, "LineCallInitiateRequest", Base::LineRequest, {{0, 14}, {0x90000, 15}}},
      {45, "LineGetInfoRequest", Base::LineRequest, {{0, 3}}},
      {113, "LineOutOfServiceEvent", Base::LineEvent, {{0, 3}}},
      {121, "LineSetForwardRequest", Base::LineRequest, {{0, 7}}},
      {123, "LineForwardEvent", Base::LineEvent, {{0, 6}}},
      {231, "LineCallStartMonitoringRequest", Base::LineRequest, {{0, 14}}},
      // Device requests and events
      {22, "DeviceCloseRequest", Base::DeviceRequest, {{0, 3}}},
      {134, "DeviceDataPassThroughRequest", Base::DeviceRequest, {{0, 6}}},
      {242, "DeviceDNDSetRequest", Base::DeviceRequest, {{0, 4}}},
      {30, "DeviceClosedEvent", Base::DeviceEvent, {{0, 3}}},
      {31, "DeviceModeChangedEvent", Base::DeviceEvent, {{0, 3}}},
      {32, "DisplayChangedEvent", Base::DeviceEvent, {{0, 8}}},
      {35, "LampModeChangedEvent", Base::DeviceEvent, {{0, 5}}},
      {36, "RingModeChangedEvent", Base::DeviceEvent, {{0, 3}}},
      {112, "DeviceInServiceEvent", Base::DeviceEvent, {{0, 8}}},
      {136, "DeviceDataPassThroughEvent", Base::DeviceEvent, {{0, 5}}},
      {244, "DeviceDNDStatusChangedEvent", Base::DeviceEvent, {{0, 3}}},
      // Call state events
      {48,
       "NewCallEvent",
       Base::LineEvent,
       {{0, 90}, {0x90000, 96}, {0xA0000, 104}, {0xE0000, 112}}},
      {49,
       "ExistingCallEvent",
       Base::LineEvent,
       {{0, 101}, {0x90000, 114}, {0xA0000, 122}, {0xE0000, 138}}},
      {85,
       "CallStateChangedEvent",
       Base::CallEvent,
       {{0, 87}, {0x90000, 89}, {0xA0000, 95}, {0xE0000, 108}}},
      {281, "CallStateChangedEvent_V2", Base::CallEvent, {{0, 24}}},
      // Other call events
      {108, "CallPartyInfoChangedEvent", Base::CallEvent, {{0, 80}, {0xE0000, 95}}},
      {107, "CallConferenceStateChangedEvent", Base::CallEvent, {{0, 27}, {0x90000, 37}}},
      {88, "GlobalCallHandleChangedEvent", Base::CallEvent, {{0, 73}, {0xE0000, 75}}},
      {245, "CallSecurityStatusUpdateEvent", Base::CallEvent, {{0, 5}}},
      {106, "CallPlayDTMFCompleteEvent", Base::CallEvent, {{0, 6}}},
      {84, "CallClosedEvent", Base::CallEvent, {{0, 5}}},
      {87, "RingEvent", Base::CallEvent, {{0, 4}}},
      // Heartbeat
      {120, "Heartbeat", Base::Message, {{0, 0}}},
  };
  return rows;
}

}  // namespace ctitest
