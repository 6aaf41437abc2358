#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "callcontrol/src/callcontrol/enums/Enums.h"

namespace {

using namespace nuv::ecc;

struct NameCase {
  int enumerator;  // the enumerator as compiled
  int value;       // the number it must have
  const char* name;
};

// Every enumerator has its number and its name; the numbers below and above the table have no
// name (toString gives outside).
template <typename Enum, typename ToString>
void expectNames(const std::vector<NameCase>& cases, ToString toString, const std::string& outside = "") {
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.value, c.enumerator);
    EXPECT_EQ(c.name, toString(static_cast<Enum>(c.value)));
  }
  const int below = cases.front().value - 1;
  const int above = cases.back().value + 1;
  EXPECT_EQ(outside.empty() ? "" : outside + std::to_string(below), toString(static_cast<Enum>(below)));
  EXPECT_EQ(outside.empty() ? "" : outside + std::to_string(above), toString(static_cast<Enum>(above)));
}

TEST(EnumNames, CC_CallStateEnum) {
  const std::vector<NameCase> cases = {
      {CC_CallStateEnum::OffHook, 0, "OffHook"},
      {CC_CallStateEnum::OnHook, 1, "OnHook"},
      {CC_CallStateEnum::RingOut, 2, "RingOut"},
      {CC_CallStateEnum::RingIn, 3, "RingIn"},
      {CC_CallStateEnum::Proceed, 4, "Proceed"},
      {CC_CallStateEnum::Connected, 5, "Connected"},
      {CC_CallStateEnum::Hold, 6, "Hold"},
      {CC_CallStateEnum::RemoteHold, 7, "RemoteHold"},
      {CC_CallStateEnum::Resume, 8, "Resume"},
      {CC_CallStateEnum::Busy, 9, "Busy"},
      {CC_CallStateEnum::Reorder, 10, "Reorder"},
      {CC_CallStateEnum::Conference, 11, "Conference"},
      {CC_CallStateEnum::Dialing, 12, "Dialing"},
      {CC_CallStateEnum::RemoteInUse, 13, "RemoteInUse"},
      {CC_CallStateEnum::HoldRevert, 14, "HoldRevert"},
      {CC_CallStateEnum::Whisper, 15, "Whisper"},
      {CC_CallStateEnum::Parked, 16, "Parked"},
      {CC_CallStateEnum::ParkRevert, 17, "ParkRevert"},
      {CC_CallStateEnum::ParkRetrieved, 18, "ParkRetrieved"},
      {CC_CallStateEnum::Preservation, 19, "Preservation"},
      {CC_CallStateEnum::WaitingForDigits, 20, "WaitingForDigits"},
      {CC_CallStateEnum::SpoofRingOut, 21, "SpoofRingOut"},
      {CC_CallStateEnum::RemConnected, 22, "RemConnected"},
      {CC_CallStateEnum::Initial, 23, "Initial"},
  };
  expectNames<CC_CallStateEnum::CC_CallState>(cases, [](auto v) { return CC_CallStateEnum::toString(v); });
}

TEST(EnumNames, CC_CallEventEnum) {
  const std::vector<NameCase> cases = {
      {CC_CallEventEnum::evCreated, 0, "evCreated"},
      {CC_CallEventEnum::evDestroyed, 1, "evDestroyed"},
      {CC_CallEventEnum::evCapabilitiesChanged, 2, "evCapabilitiesChanged"},
      {CC_CallEventEnum::evInfoChanged, 3, "evInfoChanged"},
      {CC_CallEventEnum::evStateChanged, 4, "evStateChanged"},
      {CC_CallEventEnum::evStatusChanged, 5, "evStatusChanged"},
      {CC_CallEventEnum::evAttributeChanged, 6, "evAttributeChanged"},
      {CC_CallEventEnum::evPrivacyChanged, 7, "evPrivacyChanged"},
      {CC_CallEventEnum::evSecurityChanged, 8, "evSecurityChanged"},
      {CC_CallEventEnum::evTransferOrConferenceCancelled, 9, "evTransferOrConferenceCancelled"},
      {CC_CallEventEnum::evPreservation, 10, "evPreservation"},
      {CC_CallEventEnum::evVideoAvailable, 11, "evVideoAvailable"},
      {CC_CallEventEnum::evVideoOffered, 12, "evVideoOffered"},
      {CC_CallEventEnum::evConferenceParticipantInfoChanged, 13, "evConferenceParticipantInfoChanged"},
      {CC_CallEventEnum::evShareGranted, 14, "evShareGranted"},
      {CC_CallEventEnum::evShareDenied, 15, "evShareDenied"},
      {CC_CallEventEnum::evShareReleased, 16, "evShareReleased"},
      {CC_CallEventEnum::evShareAssigned, 17, "evShareAssigned"},
      {CC_CallEventEnum::evShareError, 18, "evShareError"},
      {CC_CallEventEnum::evCallStarted, 19, "evCallStarted"},
      {CC_CallEventEnum::evMediaBandwidthRenegotiation, 20, "evMediaBandwidthRenegotiation"},
      {CC_CallEventEnum::evOther, 21, "evOther"},
  };
  expectNames<CC_CallEventEnum::CC_CallEvent>(cases, [](auto v) { return CC_CallEventEnum::toString(v); });
}

TEST(EnumNames, CC_CallCapabilityEnum) {
  const std::vector<NameCase> cases = {
      {CC_CallCapabilityEnum::canAddRemoteWindow, 0, "canAddRemoteWindow"},
      {CC_CallCapabilityEnum::canRemoveRemoteWindow, 1, "canRemoveRemoteWindow"},
      {CC_CallCapabilityEnum::canAddPreviewWindow, 2, "canAddPreviewWindow"},
      {CC_CallCapabilityEnum::canRemovePreviewWindow, 3, "canRemovePreviewWindow"},
      {CC_CallCapabilityEnum::canSetLocalWindow, 4, "canSetLocalWindow"},
      {CC_CallCapabilityEnum::canSendIFrame, 5, "canSendIFrame"},
      {CC_CallCapabilityEnum::canOriginateCall, 6, "canOriginateCall"},
      {CC_CallCapabilityEnum::canAnswerCall, 7, "canAnswerCall"},
      {CC_CallCapabilityEnum::canHold, 8, "canHold"},
      {CC_CallCapabilityEnum::canResume, 9, "canResume"},
      {CC_CallCapabilityEnum::canEndCall, 10, "canEndCall"},
      {CC_CallCapabilityEnum::canAbbreviatedDial, 11, "canAbbreviatedDial"},
      {CC_CallCapabilityEnum::canSendDigit, 12, "canSendDigit"},
      {CC_CallCapabilityEnum::canBackspace, 13, "canBackspace"},
      {CC_CallCapabilityEnum::canCallPark, 14, "canCallPark"},
      {CC_CallCapabilityEnum::canDirectedCallPark, 15, "canDirectedCallPark"},
      {CC_CallCapabilityEnum::canRedial, 16, "canRedial"},
      {CC_CallCapabilityEnum::canInitiateCallForwardAll, 17, "canInitiateCallForwardAll"},
      {CC_CallCapabilityEnum::canEndConsultativeCall, 18, "canEndConsultativeCall"},
      {CC_CallCapabilityEnum::canInitiateMeetMeConference, 19, "canInitiateMeetMeConference"},
      {CC_CallCapabilityEnum::canDirectTransfer, 20, "canDirectTransfer"},
      {CC_CallCapabilityEnum::canJoinAcrossLine, 21, "canJoinAcrossLine"},
      {CC_CallCapabilityEnum::canImmediateDivert, 22, "canImmediateDivert"},
      {CC_CallCapabilityEnum::canInvokeWAMB, 23, "canInvokeWAMB"},
      {CC_CallCapabilityEnum::canCallPickup, 24, "canCallPickup"},
      {CC_CallCapabilityEnum::canGroupCallPickup, 25, "canGroupCallPickup"},
      {CC_CallCapabilityEnum::canOtherCallPickup, 26, "canOtherCallPickup"},
      {CC_CallCapabilityEnum::canBlfCallPickup, 27, "canBlfCallPickup"},
      {CC_CallCapabilityEnum::canStartRecord, 28, "canStartRecord"},
      {CC_CallCapabilityEnum::canBarge, 29, "canBarge"},
      {CC_CallCapabilityEnum::canConferenceBarge, 30, "canConferenceBarge"},
      {CC_CallCapabilityEnum::canCallback, 31, "canCallback"},
      {CC_CallCapabilityEnum::canInvokeMCID, 32, "canInvokeMCID"},
      {CC_CallCapabilityEnum::canUpdateVideoCapability, 33, "canUpdateVideoCapability"},
      {CC_CallCapabilityEnum::canSendInfo, 34, "canSendInfo"},
      {CC_CallCapabilityEnum::canMuteAudio, 35, "canMuteAudio"},
      {CC_CallCapabilityEnum::canUnmuteAudio, 36, "canUnmuteAudio"},
      {CC_CallCapabilityEnum::canMuteVideo, 37, "canMuteVideo"},
      {CC_CallCapabilityEnum::canUnmuteVideo, 38, "canUnmuteVideo"},
      {CC_CallCapabilityEnum::canDialVoicemail, 39, "canDialVoicemail"},
      {CC_CallCapabilityEnum::canSetVolume, 40, "canSetVolume"},
      {CC_CallCapabilityEnum::canRemoveConferenceParticipant, 41, "canRemoveConferenceParticipant"},
      {CC_CallCapabilityEnum::canAddShareWindow, 42, "canAddShareWindow"},
      {CC_CallCapabilityEnum::canRemoveShareWindow, 43, "canRemoveShareWindow"},
      {CC_CallCapabilityEnum::canRequestShare, 44, "canRequestShare"},
      {CC_CallCapabilityEnum::canReleaseShare, 45, "canReleaseShare"},
      {CC_CallCapabilityEnum::canSendToMobile, 46, "canSendToMobile"},
      {CC_CallCapabilityEnum::canStartMonitoring, 47, "canStartMonitoring"},
  };
  expectNames<CC_CallCapabilityEnum::CC_CallCapability>(cases, [](auto v) { return CC_CallCapabilityEnum::toString(v); });
}

TEST(EnumNames, CC_DeviceEventEnum) {
  const std::vector<NameCase> cases = {
      {CC_DeviceEventEnum::evCreated, 0, "evCreated"},
      {CC_DeviceEventEnum::evDestroyed, 1, "evDestroyed"},
      {CC_DeviceEventEnum::evConfigChanged, 2, "evConfigChanged"},
      {CC_DeviceEventEnum::evStateChanged, 3, "evStateChanged"},
      {CC_DeviceEventEnum::evPrivacyChanged, 4, "evPrivacyChanged"},
      {CC_DeviceEventEnum::evDNDChanged, 5, "evDNDChanged"},
      {CC_DeviceEventEnum::evCallServerInfoChanged, 6, "evCallServerInfoChanged"},
      {CC_DeviceEventEnum::evVurlConnLost, 7, "evVurlConnLost"},
      {CC_DeviceEventEnum::evVurlConnConnected, 8, "evVurlConnConnected"},
      {CC_DeviceEventEnum::evOther, 9, "evOther"},
  };
  expectNames<CC_DeviceEventEnum::CC_DeviceEvent>(cases, [](auto v) { return CC_DeviceEventEnum::toString(v); });
}

TEST(EnumNames, CC_LineCapabilityEnum) {
  const std::vector<NameCase> cases = {
      {CC_LineCapabilityEnum::canCreateCall, 0, "canCreateCall"},
      {CC_LineCapabilityEnum::canSetCallForwardingNumber, 1, "canSetCallForwardingNumber"},
      {CC_LineCapabilityEnum::canSetCallForwardingToVoicemail, 2, "canSetCallForwardingToVoicemail"},
  };
  expectNames<CC_LineCapabilityEnum::CC_LineCapability>(cases, [](auto v) { return CC_LineCapabilityEnum::toString(v); });
}

TEST(EnumNames, CC_LineEventEnum) {
  const std::vector<NameCase> cases = {
      {CC_LineEventEnum::evCreated, 0, "evCreated"},
      {CC_LineEventEnum::evDestroyed, 1, "evDestroyed"},
      {CC_LineEventEnum::evCapabilitiesChanged, 2, "evCapabilitiesChanged"},
      {CC_LineEventEnum::evConfigChanged, 3, "evConfigChanged"},
      {CC_LineEventEnum::evRegStateChanged, 4, "evRegStateChanged"},
      {CC_LineEventEnum::evCallForwardingChanged, 5, "evCallForwardingChanged"},
      {CC_LineEventEnum::evMWIChanged, 6, "evMWIChanged"},
      {CC_LineEventEnum::evOther, 7, "evOther"},
  };
  expectNames<CC_LineEventEnum::CC_LineEvent>(cases, [](auto v) { return CC_LineEventEnum::toString(v); });
}

TEST(EnumNames, AuthenticationFailureCodeType) {
  const std::vector<NameCase> cases = {
      {AuthenticationFailureCodeType::eNoError, 0, "eNoError"},
      {AuthenticationFailureCodeType::eNoServersConfigured, 1, "eNoServersConfigured"},
      {AuthenticationFailureCodeType::eNoCredentialsConfigured, 2, "eNoCredentialsConfigured"},
      {AuthenticationFailureCodeType::eCouldNotConnect, 3, "eCouldNotConnect"},
      {AuthenticationFailureCodeType::eServerCertificateRejected, 4, "eServerCertificateRejected"},
      {AuthenticationFailureCodeType::eCredentialsRejected, 5, "eCredentialsRejected"},
      {AuthenticationFailureCodeType::eResponseEmpty, 6, "eResponseEmpty"},
      {AuthenticationFailureCodeType::eResponseInvalid, 7, "eResponseInvalid"},
      {AuthenticationFailureCodeType::eCouldNotResolveHost, 8, "eCouldNotResolveHost"},
      {AuthenticationFailureCodeType::eCouldNotResolveProxy, 9, "eCouldNotResolveProxy"},
      {AuthenticationFailureCodeType::eUnexpectedRedirect, 10, "eUnexpectedRedirect"},
      {AuthenticationFailureCodeType::eNoHttpHelperConfigured, 11, "eNoHttpHelperConfigured"},
      {AuthenticationFailureCodeType::eNoCertificateVerifierConfigured, 12, "eNoCertificateVerifierConfigured"},
      {AuthenticationFailureCodeType::eCertificateValidationError, 13, "eCertificateValidationError"},
  };
  expectNames<AuthenticationFailureCodeType::AuthenticationFailureCode>(cases, [](auto v) { return AuthenticationFailureCodeType::toString(v); });
}

TEST(EnumNames, DeviceListRetrievalProtocolEnum) {
  const std::vector<NameCase> cases = {
      {DeviceListRetrievalProtocolEnum::eAuto, 0, "eAuto"},
      {DeviceListRetrievalProtocolEnum::ePlorixThenWexa, 1, "ePlorixThenWexa"},
      {DeviceListRetrievalProtocolEnum::eWexaThenPlorix, 2, "eWexaThenPlorix"},
      {DeviceListRetrievalProtocolEnum::eWexaOnly, 3, "eWexaOnly"},
      {DeviceListRetrievalProtocolEnum::ePlorixOnly, 4, "ePlorixOnly"},
  };
  expectNames<DeviceListRetrievalProtocolEnum::DeviceListRetrievalProtocol>(cases, [](auto v) { return DeviceListRetrievalProtocolEnum::toString(v); });
}

TEST(EnumNames, SsoModeEnum) {
  const std::vector<NameCase> cases = {
      {SsoModeEnum::eNotSet, 0, "eNotSet"},
      {SsoModeEnum::eKerberos, 1, "eKerberos"},
      {SsoModeEnum::eCertificate, 2, "eCertificate"},
  };
  expectNames<SsoModeEnum::SsoMode>(cases, [](auto v) { return SsoModeEnum::toString(v); });
}

TEST(EnumNames, HttpSsoResponseEnum) {
  const std::vector<NameCase> cases = {
      {HttpSsoResponseEnum::eSuccess, 0, "eSuccess"},
      {HttpSsoResponseEnum::eUrlNotSetError, 1, "eUrlNotSetError"},
      {HttpSsoResponseEnum::eFailedToResolveHost, 2, "eFailedToResolveHost"},
      {HttpSsoResponseEnum::eFailedToConnect, 3, "eFailedToConnect"},
      {HttpSsoResponseEnum::eFailedToValidateServerCert, 4, "eFailedToValidateServerCert"},
      {HttpSsoResponseEnum::eClientCertificateError, 5, "eClientCertificateError"},
      {HttpSsoResponseEnum::eUnexpectedHttpResponse, 6, "eUnexpectedHttpResponse"},
      {HttpSsoResponseEnum::eAuthenticationError, 7, "eAuthenticationError"},
      {HttpSsoResponseEnum::eHttp404Error, 8, "eHttp404Error"},
      {HttpSsoResponseEnum::eInternalError, 9, "eInternalError"},
      {HttpSsoResponseEnum::eUnknownError, 10, "eUnknownError"},
      {HttpSsoResponseEnum::eFailedToResolveInitialHost, 11, "eFailedToResolveInitialHost"},
      {HttpSsoResponseEnum::eFailedToConnectToInitialHost, 12, "eFailedToConnectToInitialHost"},
      {HttpSsoResponseEnum::eFailedToValidateServerCertOfInitialHost, 13, "eFailedToValidateServerCertOfInitialHost"},
  };
  expectNames<HttpSsoResponseEnum::HttpSsoResponse>(cases, [](auto v) { return HttpSsoResponseEnum::toString(v); });
}

TEST(EnumNames, DeviceRegistrationFailureCodeEnum) {
  const std::vector<NameCase> cases = {
      {DeviceRegistrationFailureCodeEnum::eNoError, 0, "eNoError"},
      {DeviceRegistrationFailureCodeEnum::eUnknownFailure, 1, "eUnknownFailure"},
      {DeviceRegistrationFailureCodeEnum::eTimedOut, 2, "eTimedOut"},
      {DeviceRegistrationFailureCodeEnum::eDeviceAlreadyRegistered, 3, "eDeviceAlreadyRegistered"},
  };
  expectNames<DeviceRegistrationFailureCodeEnum::DeviceRegistrationFailureCode>(cases, [](auto v) { return DeviceRegistrationFailureCodeEnum::toString(v); });
}

TEST(EnumNames, VideoPolicyEnum) {
  const std::vector<NameCase> cases = {
      {VideoPolicyEnum::usePhoneConfigSetting, 0, "usePhoneConfigSetting"},
      {VideoPolicyEnum::disabled, 1, "disabled"},
  };
  expectNames<VideoPolicyEnum::VideoPolicy>(cases, [](auto v) { return VideoPolicyEnum::toString(v); });
}

TEST(EnumNames, DeviceTypeEnum) {
  const std::vector<NameCase> cases = {
      {DeviceTypeEnum::eNUV, 0, "eNUV"},
      {DeviceTypeEnum::eVenkA, 1, "eVenkA"},
      {DeviceTypeEnum::eVenkB, 2, "eVenkB"},
      {DeviceTypeEnum::eSlate, 3, "eSlate"},
      {DeviceTypeEnum::eHandsetA, 4, "eHandsetA"},
      {DeviceTypeEnum::eHandsetB, 5, "eHandsetB"},
  };
  expectNames<DeviceTypeEnum::DeviceType>(cases, [](auto v) { return DeviceTypeEnum::toString(v); });
}

TEST(EnumNames, EMQueryEnum) {
  const std::vector<NameCase> cases = {
      {EMQueryEnum::eDeviceProfile, 0, "eDeviceProfile"},
      {EMQueryEnum::eUserDevices, 1, "eUserDevices"},
  };
  expectNames<EMQueryEnum::EMQueryType>(cases, [](auto v) { return EMQueryEnum::toString(v); });
}

TEST(EnumNames, RoamdeskFailureCodeEnum) {
  const std::vector<NameCase> cases = {
      {RoamdeskFailureCodeEnum::eNoError, 0, "eNoError"},
      {RoamdeskFailureCodeEnum::eUnknownFailure, 1, "eUnknownFailure"},
      {RoamdeskFailureCodeEnum::eXmlParseFailure, 2, "eXmlParseFailure"},
      {RoamdeskFailureCodeEnum::eCouldNotConnect, 3, "eCouldNotConnect"},
      {RoamdeskFailureCodeEnum::eCredentialsRejected, 4, "eCredentialsRejected"},
      {RoamdeskFailureCodeEnum::eDeviceDoesNotExist, 5, "eDeviceDoesNotExist"},
      {RoamdeskFailureCodeEnum::eProfileDoesNotExist, 6, "eProfileDoesNotExist"},
      {RoamdeskFailureCodeEnum::eUserNotLoggedIn, 7, "eUserNotLoggedIn"},
      {RoamdeskFailureCodeEnum::eTimeout, 8, "eTimeout"},
      {RoamdeskFailureCodeEnum::eNoHttpHelperConfigured, 9, "eNoHttpHelperConfigured"},
      {RoamdeskFailureCodeEnum::eNoCertificateVerifierConfigured, 10, "eNoCertificateVerifierConfigured"},
  };
  expectNames<RoamdeskFailureCodeEnum::RoamdeskFailureCode>(cases, [](auto v) { return RoamdeskFailureCodeEnum::toString(v); });
}

TEST(EnumNames, ConnectionStatusEnum) {
  const std::vector<NameCase> cases = {
      {ConnectionStatusEnum::eIdle, 0, "eIdle"},
      {ConnectionStatusEnum::eRegistering, 1, "eRegistering"},
      {ConnectionStatusEnum::eReady, 2, "eReady"},
      {ConnectionStatusEnum::eRecoveryPending, 3, "eRecoveryPending"},
      {ConnectionStatusEnum::eAwaitingIpAddress, 4, "eAwaitingIpAddress"},
      {ConnectionStatusEnum::eConnectedButNoDeviceReady, 5, "eConnectedButNoDeviceReady"},
      {ConnectionStatusEnum::eConnectionTerminated, 6, "eConnectionTerminated"},
  };
  expectNames<ConnectionStatusEnum::ConnectionStatus>(cases, [](auto v) { return ConnectionStatusEnum::toString(v); });
}

TEST(EnumNames, CallControlModeEnum) {
  const std::vector<NameCase> cases = {
      {CallControlModeEnum::eNoMode, -1, "eNoMode"},
      {CallControlModeEnum::eSoftPhone, 0, "eSoftPhone"},
      {CallControlModeEnum::eDeskPhone, 1, "eDeskPhone"},
      {CallControlModeEnum::eZarvo, 2, "eZarvo"},
  };
  expectNames<CallControlModeEnum::CallControlMode>(cases, [](auto v) { return CallControlModeEnum::toString(v); });
}

TEST(EnumNames, AuthenticationCertificateLevelType) {
  const std::vector<NameCase> cases = {
      {AuthenticationCertificateLevelType::eSignedCert, 0, "eSignedCert"},
      {AuthenticationCertificateLevelType::eSelfSignedCert, 1, "eSelfSignedCert"},
      {AuthenticationCertificateLevelType::eAllCerts, 2, "eAllCerts"},
      {AuthenticationCertificateLevelType::eVerificationCallbackCerts, 3, "eVerificationCallbackCerts"},
  };
  expectNames<AuthenticationCertificateLevelType::AuthenticationCertificateLevel>(cases, [](auto v) { return AuthenticationCertificateLevelType::toString(v); });
}

TEST(EnumNames, DeviceRetrievalFailureCodeType) {
  const std::vector<NameCase> cases = {
      {DeviceRetrievalFailureCodeType::eNoError, 0, "eNoError"},
      {DeviceRetrievalFailureCodeType::eNoServersConfigured, 1, "eNoServersConfigured"},
      {DeviceRetrievalFailureCodeType::eNoDeviceNameConfigured, 2, "eNoDeviceNameConfigured"},
      {DeviceRetrievalFailureCodeType::eCouldNotConnect, 3, "eCouldNotConnect"},
      {DeviceRetrievalFailureCodeType::eFileNotFound, 4, "eFileNotFound"},
      {DeviceRetrievalFailureCodeType::eFileEmpty, 5, "eFileEmpty"},
      {DeviceRetrievalFailureCodeType::eFileInvalid, 6, "eFileInvalid"},
      {DeviceRetrievalFailureCodeType::eRequireAuthenticationString, 7, "eRequireAuthenticationString"},
      {DeviceRetrievalFailureCodeType::eTrellEnrolmentFailed, 8, "eTrellEnrolmentFailed"},
      {DeviceRetrievalFailureCodeType::eRequireSecureCachePath, 9, "eRequireSecureCachePath"},
      {DeviceRetrievalFailureCodeType::eRequireSecurityLibrary, 10, "eRequireSecurityLibrary"},
      {DeviceRetrievalFailureCodeType::eStorageError, 11, "eStorageError"},
      {DeviceRetrievalFailureCodeType::eSecurityLibraryError, 12, "eSecurityLibraryError"},
      {DeviceRetrievalFailureCodeType::eTrellEnrolmentRequired, 13, "eTrellEnrolmentRequired"},
      {DeviceRetrievalFailureCodeType::eCouldNotResolveHost, 14, "eCouldNotResolveHost"},
      {DeviceRetrievalFailureCodeType::eUnsupportedTrellAuthMode, 15, "eUnsupportedTrellAuthMode"},
      {DeviceRetrievalFailureCodeType::eServerError, 16, "eServerError"},
      {DeviceRetrievalFailureCodeType::eRequireStorageHelper, 17, "eRequireStorageHelper"},
      {DeviceRetrievalFailureCodeType::eDecryptConfigFileFailed, 18, "eDecryptConfigFileFailed"},
      {DeviceRetrievalFailureCodeType::eUnknownFailure, 19, "eUnknownFailure"},
      {DeviceRetrievalFailureCodeType::eNoHttpHelperConfigured, 20, "eNoHttpHelperConfigured"},
      {DeviceRetrievalFailureCodeType::eNoCertificateVerifierConfigured, 21, "eNoCertificateVerifierConfigured"},
      {DeviceRetrievalFailureCodeType::eCancelled, 22, "eCancelled"},
  };
  expectNames<DeviceRetrievalFailureCodeType::DeviceRetrievalFailureCode>(cases, [](auto v) { return DeviceRetrievalFailureCodeType::toString(v); });
}

TEST(EnumNames, FileRetrievalFailureCodeType) {
  const std::vector<NameCase> cases = {
      {FileRetrievalFailureCodeType::eNoError, 0, "eNoError"},
      {FileRetrievalFailureCodeType::eUnknownFailure, 1, "eUnknownFailure"},
      {FileRetrievalFailureCodeType::eCouldNotResolveHost, 2, "eCouldNotResolveHost"},
      {FileRetrievalFailureCodeType::eFileNotFound, 3, "eFileNotFound"},
      {FileRetrievalFailureCodeType::eRequiresUserAuthentication, 4, "eRequiresUserAuthentication"},
      {FileRetrievalFailureCodeType::eServerError, 5, "eServerError"},
      {FileRetrievalFailureCodeType::eStorageError, 6, "eStorageError"},
      {FileRetrievalFailureCodeType::eTimedOut, 7, "eTimedOut"},
      {FileRetrievalFailureCodeType::eNoHttpHelperConfigured, 8, "eNoHttpHelperConfigured"},
      {FileRetrievalFailureCodeType::eNoCertificateVerifierConfigured, 9, "eNoCertificateVerifierConfigured"},
      {FileRetrievalFailureCodeType::eCancelled, 10, "eCancelled"},
  };
  expectNames<FileRetrievalFailureCodeType::FileRetrievalFailureCode>(cases, [](auto v) { return FileRetrievalFailureCodeType::toString(v); });
}

TEST(EnumNames, FileRetrievalProtocolEnum) {
  const std::vector<NameCase> cases = {
      {FileRetrievalProtocolEnum::eHttpThenTftp, 0, "eHttpThenTftp"},
      {FileRetrievalProtocolEnum::eHttpOnly, 1, "eHttpOnly"},
      {FileRetrievalProtocolEnum::eTftpOnly, 2, "eTftpOnly"},
  };
  expectNames<FileRetrievalProtocolEnum::FileRetrievalProtocol>(cases, [](auto v) { return FileRetrievalProtocolEnum::toString(v); });
}

TEST(EnumNames, AuthenticationStatusEnum) {
  const std::vector<NameCase> cases = {
      {AuthenticationStatusEnum::eNotAuthenticated, 0, "eNotAuthenticated"},
      {AuthenticationStatusEnum::eInProgress, 1, "eInProgress"},
      {AuthenticationStatusEnum::eAuthenticated, 2, "eAuthenticated"},
      {AuthenticationStatusEnum::eFailed, 3, "eFailed"},
  };
  expectNames<AuthenticationStatusEnum::AuthenticationStatus>(cases, [](auto v) { return AuthenticationStatusEnum::toString(v); });
}

TEST(EnumNames, HttpResponseEnum) {
  const std::vector<NameCase> cases = {
      {HttpResponseEnum::eSuccess, 0, "eSuccess"},
      {HttpResponseEnum::eCouldNotResolveHost, 1, "eCouldNotResolveHost"},
      {HttpResponseEnum::eCouldNotResolveProxy, 2, "eCouldNotResolveProxy"},
      {HttpResponseEnum::eTimeout, 3, "eTimeout"},
      {HttpResponseEnum::eFailedToConnect, 4, "eFailedToConnect"},
      {HttpResponseEnum::eNotFound, 5, "eNotFound"},
      {HttpResponseEnum::eDiskFull, 6, "eDiskFull"},
      {HttpResponseEnum::eFailedToValidateServerCert, 7, "eFailedToValidateServerCert"},
      {HttpResponseEnum::eClientCertificateError, 8, "eClientCertificateError"},
      {HttpResponseEnum::eUnexpectedHttpResponse, 9, "eUnexpectedHttpResponse"},
      {HttpResponseEnum::eAuthenticationError, 10, "eAuthenticationError"},
      {HttpResponseEnum::eHttp404Error, 11, "eHttp404Error"},
      {HttpResponseEnum::eInternalError, 12, "eInternalError"},
      {HttpResponseEnum::eCancelled, 13, "eCancelled"},
      {HttpResponseEnum::eUnknownError, 14, "eUnknownError"},
  };
  expectNames<HttpResponseEnum::HttpResponse>(cases, [](auto v) { return HttpResponseEnum::toString(v); }, "Unknown HTTP error: ");
}

TEST(EnumNames, PhoneEventType) {
  const std::vector<NameCase> cases = {
      {PhoneEventType::eFound, 0, "eFound"},
      {PhoneEventType::eUpdated, 1, "eUpdated"},
      {PhoneEventType::eLost, 2, "eLost"},
  };
  expectNames<PhoneEventType::PhoneEvent>(cases, [](auto v) { return PhoneEventType::toString(v); });
}

TEST(EnumNames, ServiceStateType) {
  const std::vector<NameCase> cases = {
      {ServiceStateType::eUnknown, 0, "eUnknown"},
      {ServiceStateType::eInService, 1, "eInService"},
      {ServiceStateType::eOutOfService, 2, "eOutOfService"},
  };
  expectNames<ServiceStateType::ServiceState>(cases, [](auto v) { return ServiceStateType::toString(v); });
}

TEST(EnumNames, PhoneConfigStatusEnum) {
  const std::vector<NameCase> cases = {
      {PhoneConfigStatusEnum::eNoConfig, 0, "eNoConfig"},
      {PhoneConfigStatusEnum::eFetchedConfig, 1, "eFetchedConfig"},
      {PhoneConfigStatusEnum::eCachedConfig, 2, "eCachedConfig"},
      {PhoneConfigStatusEnum::eStaleConfig, 3, "eStaleConfig"},
  };
  expectNames<PhoneConfigStatusEnum::PhoneConfigStatus>(cases, [](auto v) { return PhoneConfigStatusEnum::toString(v); });
}

TEST(EnumNames, ConnectionFailureCodeEnum) {
  const std::vector<NameCase> cases = {
      {ConnectionFailureCodeEnum::eNoError, 0, "eNoError"},
      {ConnectionFailureCodeEnum::eUnknownFailure, 1, "eUnknownFailure"},
      {ConnectionFailureCodeEnum::eInvalidState, 2, "eInvalidState"},
      {ConnectionFailureCodeEnum::eUnsupportedPhoneMode, 3, "eUnsupportedPhoneMode"},
      {ConnectionFailureCodeEnum::eNoAuthServersConfigured, 4, "eNoAuthServersConfigured"},
      {ConnectionFailureCodeEnum::eNoCredentialsConfigured, 5, "eNoCredentialsConfigured"},
      {ConnectionFailureCodeEnum::eAuthCouldNotConnect, 6, "eAuthCouldNotConnect"},
      {ConnectionFailureCodeEnum::eAuthCouldNotResolveHost, 7, "eAuthCouldNotResolveHost"},
      {ConnectionFailureCodeEnum::eAuthCouldNotResolveProxy, 8, "eAuthCouldNotResolveProxy"},
      {ConnectionFailureCodeEnum::eAuthServerCertificateRejected, 9, "eAuthServerCertificateRejected"},
      {ConnectionFailureCodeEnum::eCredentialsRejected, 10, "eCredentialsRejected"},
      {ConnectionFailureCodeEnum::eAuthResponseEmpty, 11, "eAuthResponseEmpty"},
      {ConnectionFailureCodeEnum::eAuthResponseInvalid, 12, "eAuthResponseInvalid"},
      {ConnectionFailureCodeEnum::eNoTftpServersConfigured, 13, "eNoTftpServersConfigured"},
      {ConnectionFailureCodeEnum::eNoDeviceNameConfigured, 14, "eNoDeviceNameConfigured"},
      {ConnectionFailureCodeEnum::eLineMustNotBeConfigured, 15, "eLineMustNotBeConfigured"},
      {ConnectionFailureCodeEnum::eNoLocalIpConfigured, 16, "eNoLocalIpConfigured"},
      {ConnectionFailureCodeEnum::eTftpCouldNotConnect, 17, "eTftpCouldNotConnect"},
      {ConnectionFailureCodeEnum::eTftpFileNotFound, 18, "eTftpFileNotFound"},
      {ConnectionFailureCodeEnum::eTftpFileEmpty, 19, "eTftpFileEmpty"},
      {ConnectionFailureCodeEnum::eTftpFileInvalid, 20, "eTftpFileInvalid"},
      {ConnectionFailureCodeEnum::eRequireAuthenticationString, 21, "eRequireAuthenticationString"},
      {ConnectionFailureCodeEnum::eTrellEnrolmentFailed, 22, "eTrellEnrolmentFailed"},
      {ConnectionFailureCodeEnum::eRequireSecureCachePath, 23, "eRequireSecureCachePath"},
      {ConnectionFailureCodeEnum::eRequireSecurityLibrary, 24, "eRequireSecurityLibrary"},
      {ConnectionFailureCodeEnum::eStorageError, 25, "eStorageError"},
      {ConnectionFailureCodeEnum::eSecurityLibraryError, 26, "eSecurityLibraryError"},
      {ConnectionFailureCodeEnum::eTrellEnrolmentRequired, 27, "eTrellEnrolmentRequired"},
      {ConnectionFailureCodeEnum::eNoCtiServersConfigured, 28, "eNoCtiServersConfigured"},
      {ConnectionFailureCodeEnum::eDeviceNotInService, 29, "eDeviceNotInService"},
      {ConnectionFailureCodeEnum::eDeviceAlreadyRegistered, 30, "eDeviceAlreadyRegistered"},
      {ConnectionFailureCodeEnum::eRemoteDestinationMustNotBeConfigured, 31, "eRemoteDestinationMustNotBeConfigured"},
      {ConnectionFailureCodeEnum::eDeviceRegTimedOut, 32, "eDeviceRegTimedOut"},
      {ConnectionFailureCodeEnum::eDeviceRegDeviceAlreadyRegistered, 33, "eDeviceRegDeviceAlreadyRegistered"},
      {ConnectionFailureCodeEnum::eDeviceRegCouldNotConnect, 34, "eDeviceRegCouldNotConnect"},
      {ConnectionFailureCodeEnum::eDeviceRegNoDevicesFound, 35, "eDeviceRegNoDevicesFound"},
      {ConnectionFailureCodeEnum::eDeviceRegAuthenticationFailure, 36, "eDeviceRegAuthenticationFailure"},
      {ConnectionFailureCodeEnum::eDeviceRegSelectedDeviceNotFound, 37, "eDeviceRegSelectedDeviceNotFound"},
      {ConnectionFailureCodeEnum::eDeviceRegSelectedLineNotFound, 38, "eDeviceRegSelectedLineNotFound"},
      {ConnectionFailureCodeEnum::eDeviceRegCouldNotOpenDevice, 39, "eDeviceRegCouldNotOpenDevice"},
      {ConnectionFailureCodeEnum::eDeviceRegCouldNotOpenLine, 40, "eDeviceRegCouldNotOpenLine"},
      {ConnectionFailureCodeEnum::eNoRemoteDestinationAvailable, 41, "eNoRemoteDestinationAvailable"},
      {ConnectionFailureCodeEnum::eCouldNotActivateRemoteDestination, 42, "eCouldNotActivateRemoteDestination"},
      {ConnectionFailureCodeEnum::eCouldNotResolveHost, 43, "eCouldNotResolveHost"},
      {ConnectionFailureCodeEnum::eUnsupportedTrellAuthMode, 44, "eUnsupportedTrellAuthMode"},
      {ConnectionFailureCodeEnum::eServerError, 45, "eServerError"},
      {ConnectionFailureCodeEnum::eRequireStorageHelper, 46, "eRequireStorageHelper"},
      {ConnectionFailureCodeEnum::eNoHttpHelperConfigured, 47, "eNoHttpHelperConfigured"},
      {ConnectionFailureCodeEnum::eNoCertificateVerifierConfigured, 48, "eNoCertificateVerifierConfigured"},
  };
  expectNames<ConnectionFailureCodeEnum::ConnectionFailureCode>(cases, [](auto v) { return ConnectionFailureCodeEnum::toString(v); });
}

TEST(EnumNames, ValuesJustOutsideTheRangeHaveEmptyOrUnknownNames) {
  EXPECT_EQ("", CC_CallStateEnum::toString(static_cast<CC_CallStateEnum::CC_CallState>(24)));
  EXPECT_EQ("", CC_CallStateEnum::toString(static_cast<CC_CallStateEnum::CC_CallState>(-1)));
  EXPECT_EQ("eNoMode", CallControlModeEnum::toString(CallControlModeEnum::eNoMode));
  EXPECT_EQ("", CallControlModeEnum::toString(static_cast<CallControlModeEnum::CallControlMode>(3)));
  EXPECT_EQ("Unknown HTTP error: 15",
            HttpResponseEnum::toString(static_cast<HttpResponseEnum::HttpResponse>(15)));
}

TEST(EnumNames, ConnectionFailureCodesKeepTheirNumbers) {
  EXPECT_EQ(29, ConnectionFailureCodeEnum::eDeviceNotInService);
  EXPECT_EQ(30, ConnectionFailureCodeEnum::eDeviceAlreadyRegistered);
  EXPECT_EQ(43, ConnectionFailureCodeEnum::eCouldNotResolveHost);
  EXPECT_EQ(48, ConnectionFailureCodeEnum::eNoCertificateVerifierConfigured);
}

TEST(EnumNames, CallCapabilitySetJoinsWithCommaAlone) {
  using C = CC_CallCapabilityEnum;
  EXPECT_EQ("canHold,canResume", C::toString(std::set<C::CC_CallCapability>{C::canResume, C::canHold}));
  EXPECT_EQ("canOriginateCall", C::toString(std::set<C::CC_CallCapability>{C::canOriginateCall}));
  EXPECT_EQ("", C::toString(std::set<C::CC_CallCapability>{}));
}

TEST(EnumNames, LineCapabilitySetJoinsWithCommaAndSpace) {
  using L = CC_LineCapabilityEnum;
  EXPECT_EQ("canCreateCall, canSetCallForwardingNumber",
            L::toString(std::set<L::CC_LineCapability>{L::canSetCallForwardingNumber, L::canCreateCall}));
  EXPECT_EQ("canCreateCall, canSetCallForwardingNumber, canSetCallForwardingToVoicemail",
            L::toString(std::set<L::CC_LineCapability>{L::canCreateCall, L::canSetCallForwardingNumber,
                                                       L::canSetCallForwardingToVoicemail}));
  EXPECT_EQ("", L::toString(std::set<L::CC_LineCapability>{}));
}

TEST(EnumNames, CapabilitySetLeavesOutMembersWithoutName) {
  using L = CC_LineCapabilityEnum;
  // 3 lies within the enumeration's range of values (0 to 3) but has no member; a value
  // beyond that range could not be held by the type at all.
  EXPECT_EQ("canCreateCall",
            L::toString(std::set<L::CC_LineCapability>{L::canCreateCall,
                                                       static_cast<L::CC_LineCapability>(3)}));
}

}  // namespace
