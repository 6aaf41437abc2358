// The audio lines of calls: allocation of ports and session, receive and transmit start and
// stop with codec choice and SRTP, the remote address, release, ports, codecs and the call's
// bandwidth settings.

#include "media/src/media/providers/MavoAudioProvider.h"

#include "media/mavo/src/main/Codec.h"
#include "media/src/media/contract/AudioParameters.h"
#include "media/src/media/providers/MavoAudioStream.h"
#include "media/src/media/providers/MavoEncryptionParameters.h"
#include "media/src/media/providers/MavoEngine.h"
#include "media/src/media/providers/MavoStreamGroup.h"
#include "media/src/media/providers/ProviderLog.h"
#include "media/src/media/providers/mavoToEcc.h"

namespace nuv {
namespace ecc {

using namespace providerlog;
using namespace NUV::media::rtp;

namespace {

// The codec of a chosen type with the negotiated dynamic payload type (-1: the codec's own).
SharedPtr<Codec> createCodec(int type, int dynamicPayloadType, MAVOError* error, bool* unknownType) {
  // -1 passes through the cast as the largest unsigned value, 4294967295 with 32 bits, and reaches
  // the codec in that form.
  const unsigned payloadType = static_cast<unsigned>(dynamicPayloadType);
  *unknownType = false;
  switch (type) {
    case CODEC_TYPE_PCMA: return SharedPtr<Codec>(PCMACodec::create(payloadType, error));
    case CODEC_TYPE_PCMU: return SharedPtr<Codec>(PCMUCodec::create(payloadType, error));
    case CODEC_TYPE_G722: return SharedPtr<Codec>(G722Codec::create(payloadType, error));
    case CODEC_TYPE_G7221_24K: return SharedPtr<Codec>(G7221Codec::create(G7221_BITRATE_24K, payloadType, error));
    case CODEC_TYPE_G7221_32K: return SharedPtr<Codec>(G7221Codec::create(G7221_BITRATE_32K, payloadType, error));
    case CODEC_TYPE_G729A: return SharedPtr<Codec>(G729ACodec::create(payloadType, error));
    default:
      // An unknown type leaves the engine error unset, so the separate flag is what lets callers
      // tell it from a codec the engine refused.
      MODEL_LOG(ecc(), NUVLogLevel_Error, "Cannot create codec of unknown type " << type);
      *unknownType = true;
      return SharedPtr<Codec>();
  }
}

int dynamicPayloadTypeOf(const AudioParameters& parameters, bool log) {
  const int payloadType = static_cast<int>(parameters.getPayloadType());
  // Zero in the parameters means that no dynamic type was negotiated and becomes -1 for the
  // selector and createCodec. So 0 gives -1, while 101 stays 101.
  if (payloadType == 0) return -1;
  if (log) MODEL_LOG(ecc(), NUVLogLevel_Debug, "dynamicPayloadType is " << payloadType);
  return payloadType;
}

// The media contract's codec kinds this provider offers, each only when the engine can make it:
// a codec the engine refuses would be negotiated and then fail every start.
std::vector<MediaCodec::MediaCodecType> availableCodecs() {
  // G711 is probed through PCMU alone. PCMA and G722 can be created by createCodec but have no
  // entry of their own here, so adding a codec to the switch does not offer it.
  struct Offer {
    MediaCodec::MediaCodecType kind;
    int engineType;
  } offers[] = {{MediaCodec::G711, CODEC_TYPE_PCMU},
                {MediaCodec::G7221_24, CODEC_TYPE_G7221_24K},
                {MediaCodec::G7221_32, CODEC_TYPE_G7221_32K},
                {MediaCodec::G729A, CODEC_TYPE_G729A}};
  std::vector<MediaCodec::MediaCodecType> list;
  for (const Offer& offer : offers) {
    // A fresh error for each probe, so that one refused codec does not make the following ones
    // look refused. The codec made by the probe is dropped at once.
    MAVOError error(MAVO_NO_ERROR);
    bool unknown = false;
    if (createCodec(offer.engineType, -1, &error, &unknown) != SharedPtr<Codec>() && !isSet(error))
      list.push_back(offer.kind);
    else
      MODEL_LOG(ecc(), NUVLogLevel_Warning,
                "Codec " << MediaCodec::toString(offer.kind) << " is not offered: " << error.getString());
  }
  return list;
}

}  // namespace

// Goes from sockets to the call's stream group to the stream, and each step needs the one before.
// The caller's port is written only when all of them succeeded; on failure it keeps its value.
bool MavoAudioProvider::alloc(int groupId, int streamId, int portRangeStart, int portRangeEnd,
                              const std::string& localAddress, int requestedPort, int& port) {
  MODEL_LOG(term(), NUVLogLevel_Debug,
            "alloc(" << groupId << ", " << streamId << ", " << portRangeStart << ", " << portRangeEnd << ", "
                     << localAddress << ", " << requestedPort << ", " << port << ")");
  // One session serves both directions, so a failed allocation is reported as an error for
  // transmit and for receive.
  auto fail = [&](const char* text, MediaError::MediaErrorCode code) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, text);
    onTxState(groupId, streamId, MediaState::ERRORSTATE, code);
    onRxState(groupId, streamId, MediaState::ERRORSTATE, code);
    return false;
  };
  SharedPtr<ConnectionFactory> factory = m_Engine ? m_Engine->getConnectionFactory() : SharedPtr<ConnectionFactory>();
  SharedPtr<ConnectionGroup> connections;
  if (factory != SharedPtr<ConnectionFactory>()) {
    // The factory is configured before it creates the group, so that the local address is set when
    // the sockets are made.
    factory->configure(localAddress, "", "", "", false);
    // Asks for two connections, RTP at index 0 and RTCP at index 1. The range comes from this
    // call's arguments, not from the values kept by setPortRange.
    connections = factory->createConnectionGroup(2, static_cast<unsigned>(portRangeStart),
                                                 static_cast<unsigned>(portRangeEnd));
  }
  // Also catches a missing engine: the factory is then empty and no connections are made. The uses
  // of m_Engine further down rely on this return.
  if (connections == SharedPtr<ConnectionGroup>() || connections->getNumConnections() < 2)
    return fail("Failed to create ConnectionGroup", MediaError::INTERNAL_ERROR);
  // Lines of the same call share one stream group. The first allocation creates it, later ones
  // with the same groupId find it.
  std::shared_ptr<MavoStreamGroup> group = m_Engine->getStreamGroup(groupId);
  if (!group) {
    group = m_Engine->createStreamGroup(groupId);
    if (!group) return fail("Failed to create StreamGroup", MediaError::ALLOCATION_FAILURE);
    MODEL_LOG(ecc(), NUVLogLevel_Info, "Created StreamGroup");
    // Only a group created here is added, which is how this provider comes to hear its bandwidth
    // and statistics reports. A group found by the lookup is not added a second time.
    m_Groups.add(group);
  }
  std::shared_ptr<MavoAudioStream> stream = group->createAudioStream(streamId, connections);
  if (!stream) return fail("Failed to create MAVO AudioSession", MediaError::ALLOCATION_FAILURE);
  // Must come before the ALLOCATED reports. Observers are called synchronously, and one that
  // answers with getPort or rxStart looks the stream up by this id.
  addStream(streamId, stream);
  SharedPtr<Connection> rtp = connections->getConnection(0);
  SharedPtr<Connection> rtcp = connections->getConnection(1);
  // The port is read back from the RTP connection, so the caller learns the one really in use
  // within the range.
  port = rtp->getLocalPort();
  MODEL_LOG(ecc(), NUVLogLevel_Debug,
            "Allocated sockets " << rtp->getLocalAddr() << ":" << rtp->getLocalPort() << " (RTP), "
                                 << rtcp->getLocalAddr() << ":" << rtcp->getLocalPort() << " (RTCP)");
  onTxState(groupId, streamId, MediaState::ALLOCATED, MediaError::NONE);
  onRxState(groupId, streamId, MediaState::ALLOCATED, MediaError::NONE);
  return true;
}

// Checks its input first, then joins mixing, creates the codec, adds it to the session and starts
// receiving. Each exit reports exactly one receive state, STARTED or ERRORSTATE, and the return
// value agrees with it.
bool MavoAudioProvider::rxStart(int groupId, int streamId, std::shared_ptr<MediaParameters> parameters,
                                std::shared_ptr<EncryptionParameters> encryption) {
  MODEL_LOG(term(), NUVLogLevel_Debug,
            "rxStart(" << groupId << ", " << streamId << ", " << parameters.get() << ", " << encryption.get() << ")");
  // The cast gives null both for missing parameters and for parameters that are not audio, so the
  // single test below covers the two cases.
  std::shared_ptr<AudioParameters> audio = std::dynamic_pointer_cast<AudioParameters>(parameters);
  SharedPtr<AudioSession> session = getSessionForStreamId(streamId);
  MavoEncryptionParameters srtp(encryption);
  MAVOError error(MAVO_NO_ERROR);
  auto fail = [&](MediaError::MediaErrorCode code) {
    onRxState(groupId, streamId, MediaState::ERRORSTATE, code);
    return false;
  };
  // The code in unset is used only when the engine failed without filling in the error; otherwise
  // the engine's own error is translated. Since error is captured by reference, the lambda sees
  // its value at the time of the call.
  auto failWithError = [&](const char* text, MediaError::MediaErrorCode unset) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, text << errorText(error));
    return fail(isSet(error) ? mavoToEcc(error) : unset);
  };
  if (session == SharedPtr<AudioSession>()) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "cannot find stream " << streamId);
    return fail(MediaError::INTERNAL_ERROR);
  }
  if (!audio) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "No audio parameters for stream " << streamId);
    return fail(MediaError::INTERNAL_ERROR);
  }
  // An unknown crypto suite ends the start here, before the codec or the session is touched.
  if (srtp.hasUnknownSuite()) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "Unsupported SRTP crypto suite " << srtp.suite());
    return fail(MediaError::INTERNAL_ERROR);
  }
  const int payloadType = audio->getAudioPayloadType();
  const int dynamicPayloadType = dynamicPayloadTypeOf(*audio, true);
  // Placed after the checks above, so a line they refuse never enters the mix. The final false
  // stands for the receive side; txStart passes true.
  processMixingOnAudioStart(streamId, audio->getMixMode(), audio->getMixingPartyType(), false);
  bool unknownType = false;
  // The selector turns payload type, dynamic type and packet period into one of the engine types
  // that createCodec switches on. The dynamic type is passed again because the codec itself needs
  // it.
  SharedPtr<Codec> codec = createCodec(codecSelector.select(payloadType, dynamicPayloadType,
                                                            static_cast<int>(audio->getPackPeriod())),
                                       dynamicPayloadType, &error, &unknownType);
  // Tested first because no engine error is set in this case, and the next test would report it as
  // ALLOCATION_FAILURE.
  if (unknownType) return fail(MediaError::INTERNAL_ERROR);
  if (codec == SharedPtr<Codec>() || isSet(error))
    return failWithError("Failed to create audio rx codec", MediaError::ALLOCATION_FAILURE);
  MODEL_LOG(ecc(), NUVLogLevel_Info, "Created audio rx codec");
  // Success needs both a true result and an unset error, here and in the other engine calls, so
  // either sign of failure is enough.
  if (!session->addReceiveCodec(codec, &error) || isSet(error))
    return failWithError("Failed to add receive codec to MAVO audio media session", MediaError::INTERNAL_ERROR);
  if (!session->startMediaReceive(srtp.getCryptoParams(), &error) || isSet(error))
    return failWithError("Failed to start media receive on MAVO audio media session", MediaError::INTERNAL_ERROR);
  onRxState(groupId, streamId, MediaState::STARTED, MediaError::NONE);
  return true;
}

// Follows the steps of rxStart, with voice activity detection, DSCP marking and the
// telephone-event payload type set on the session before sending starts. It looks up the stream
// and not just the session, because the codec choice and the far end are recorded on the stream.
bool MavoAudioProvider::txStart(int groupId, int streamId, const std::string& remoteAddress, int remotePort,
                                std::shared_ptr<MediaParameters> parameters,
                                std::shared_ptr<EncryptionParameters> encryption) {
  MODEL_LOG(term(), NUVLogLevel_Debug,
            "txStart(" << groupId << ", " << streamId << ", " << remoteAddress << ", " << remotePort << ", "
                       << parameters.get() << ", " << encryption.get() << ")");
  std::shared_ptr<AudioParameters> audio = std::dynamic_pointer_cast<AudioParameters>(parameters);
  MavoEncryptionParameters srtp(encryption);
  MAVOError error(MAVO_NO_ERROR);
  auto fail = [&](MediaError::MediaErrorCode code) {
    onTxState(groupId, streamId, MediaState::ERRORSTATE, code);
    return false;
  };
  auto failWithError = [&](const char* text) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, text << errorText(error));
    return fail(isSet(error) ? mavoToEcc(error) : MediaError::INTERNAL_ERROR);
  };
  std::shared_ptr<MavoAudioStream> stream = getStream(streamId);
  if (!stream) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "cannot find stream " << streamId);
    return fail(MediaError::INTERNAL_ERROR);
  }
  SharedPtr<AudioSession> session = stream->getSession();
  if (session == SharedPtr<AudioSession>()) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "stream " << streamId << " is not part of an audio session");
    return fail(MediaError::INTERNAL_ERROR);
  }
  if (!audio) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "No audio parameters for stream " << streamId);
    return fail(MediaError::INTERNAL_ERROR);
  }
  if (srtp.hasUnknownSuite()) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "Unsupported SRTP crypto suite " << srtp.suite());
    return fail(MediaError::INTERNAL_ERROR);
  }
  // Refused before anything is sent: an error state must never describe a line that transmits.
  const int rfc2833PayloadType = static_cast<int>(audio->getRfc2833PayloadType());
  // The range is the same as in setDtmfAvtPayload, so the later call to it cannot refuse the
  // value. -1 means that no telephone-event type is used; 127 is the largest number that fits
  // RTP's seven-bit payload type.
  if (rfc2833PayloadType < -1 || rfc2833PayloadType > 127) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "Invalid value for rfc2833PayloadType = " << rfc2833PayloadType);
    return fail(MediaError::INTERNAL_ERROR);
  }
  // The DSCP is the upper six bits of the TOS byte: the mask clears the two lowest bits and the
  // shift drops them. 184 (0xB8) gives 46, and so does 187 (0xBB).
  const uint16_t dscp = static_cast<uint16_t>((audio->getDscpTos() & 0xFFFC) >> 2);
  // Has its own error object, as the DSCP step does. A refusal here is only logged; in the shared
  // error it would make the isSet tests further down fail the whole start.
  MAVOError vadError(MAVO_NO_ERROR);
  session->setVad(audio->getVad(), &vadError);
  if (isSet(vadError))
    MODEL_LOG(ecc(), NUVLogLevel_Error, "Can not setVad(" << (audio->getVad() ? 1 : 0) << ") " << vadError.getString());
  if (audio->getDscpEnabled()) {
    MODEL_LOG(ecc(), NUVLogLevel_Debug, "DSCP marking is enabled");
    MAVOError dscpError(MAVO_NO_ERROR);
    session->setDSCPMarking(dscp, dscp, &dscpError);
    if (isSet(dscpError))
      MODEL_LOG(ecc(), NUVLogLevel_Error, "Can not setDSCPMarking(" << dscp << ") " << dscpError.getString());
  } else {
    MODEL_LOG(ecc(), NUVLogLevel_Debug, "DSCP marking is disabled - ");
  }
  const int payloadType = audio->getAudioPayloadType();
  const int dynamicPayloadType = dynamicPayloadTypeOf(*audio, false);
  const int packPeriod = static_cast<int>(audio->getPackPeriod());
  processMixingOnAudioStart(streamId, audio->getMixMode(), audio->getMixingPartyType(), true);
  // Stores the negotiated values, not the selector's result, because getMaxTxBitrate passes them
  // to the selector class itself.
  stream->recordTransmitCodec(payloadType, dynamicPayloadType, packPeriod);
  bool unknownType = false;
  SharedPtr<Codec> codec = createCodec(codecSelector.select(payloadType, dynamicPayloadType, packPeriod),
                                       dynamicPayloadType, &error, &unknownType);
  if (unknownType) return fail(MediaError::INTERNAL_ERROR);
  if (codec == SharedPtr<Codec>() || isSet(error)) return failWithError("Failed to create tx codec");
  if (!session->addTransmitCodec(codec, &error) || isSet(error))
    return failWithError("Failed to add PCMU transmit codec to MAVO audio media session");
  // The telephone-event payload type goes in with the codec: the engine builds the sending side
  // when transmission starts.
  stream->setDtmfAvtPayload(rfc2833PayloadType);
  // -1 must stay away from the engine call below, where the cast to unsigned would turn it into a
  // huge payload type.
  if (rfc2833PayloadType == -1) {
    MODEL_LOG(ecc(), NUVLogLevel_Debug,
              "rfc2833PayloadType == -1. Remote party must be using KPML. Choosing not to call "
              "ap->setDTMFPayloadType().");
  } else {
    MODEL_LOG(ecc(), NUVLogLevel_Debug, "Calling ap->setDTMFPayloadType(" << rfc2833PayloadType << ")");
    MAVOError dtmfError(MAVO_NO_ERROR);
    session->setDTMFPayloadType(static_cast<unsigned>(rfc2833PayloadType), &dtmfError);
  }
  if (!session->startMediaTransmit(remoteAddress, static_cast<unsigned>(remotePort), srtp.getCryptoParams(), &error) ||
      isSet(error))
    return failWithError("Failed start media transmit on MAVO audio media session");
  // Recorded only once transmission has started, so after a failed start getRemoteAddress still
  // gives the previous far end.
  stream->recordRemote(remoteAddress, remotePort);
  MODEL_LOG(term(), NUVLogLevel_Debug,
            "txStart(" << groupId << ", " << streamId << ", " << remoteAddress << ", " << remotePort << ", "
                       << parameters.get() << ", " << encryption.get() << ") done");
  onTxState(groupId, streamId, MediaState::STARTED, MediaError::NONE);
  return true;
}

// The line leaves the receive side of mixing only after the engine has confirmed the stop. When
// the stop fails the mix is left as it was, and observers get ERRORSTATE instead of STOPPED.
bool MavoAudioProvider::rxStop(int groupId, int streamId) {
  MODEL_LOG(term(), NUVLogLevel_Debug, "rxStop(" << groupId << ", " << streamId << ")");
  SharedPtr<AudioSession> session = getSessionForStreamId(streamId);
  if (session == SharedPtr<AudioSession>()) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "cannot find stream " << streamId);
    onRxState(groupId, streamId, MediaState::ERRORSTATE, MediaError::INTERNAL_ERROR);
    return false;
  }
  MODEL_LOG(ecc(), NUVLogLevel_Debug, "Found MAVO session for stream " << streamId << ", about to stop audio rx");
  MAVOError error(MAVO_NO_ERROR);
  if (session->stopMediaReceive(&error) && !isSet(error)) {
    processMixingOnAudioStop(streamId, false);
    onRxState(groupId, streamId, MediaState::STOPPED, MediaError::NONE);
    return true;
  }
  MODEL_LOG(ecc(), NUVLogLevel_Error, "Failed stop media receive on MAVO audio media session" << errorText(error, "- "));
  onRxState(groupId, streamId, MediaState::ERRORSTATE, isSet(error) ? mavoToEcc(error) : MediaError::INTERNAL_ERROR);
  return false;
}

bool MavoAudioProvider::txStop(int groupId, int streamId) {
  MODEL_LOG(term(), NUVLogLevel_Debug, "txStop(" << groupId << ", " << streamId << ")");
  // Stream and session are looked up separately so that the log tells an unknown id from a stream
  // whose session is gone, as after a failed re-creation. Callers get the same INTERNAL_ERROR for
  // both.
  std::shared_ptr<MavoAudioStream> stream = getStream(streamId);
  if (!stream) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "cannot find stream " << streamId << ", cannot close audio tx");
    onTxState(groupId, streamId, MediaState::ERRORSTATE, MediaError::INTERNAL_ERROR);
    return false;
  }
  SharedPtr<AudioSession> session = stream->getSession();
  if (session == SharedPtr<AudioSession>()) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "cannot find MAVO session for stream " << streamId << ", cannot close audio tx");
    onTxState(groupId, streamId, MediaState::ERRORSTATE, MediaError::INTERNAL_ERROR);
    return false;
  }
  MODEL_LOG(ecc(), NUVLogLevel_Debug, "stopping audio tx " << streamId);
  MAVOError error(MAVO_NO_ERROR);
  if (session->stopMediaTransmit(&error) && !isSet(error)) {
    // True selects the transmit side; a line that is still receiving keeps its place in the
    // receive mix.
    processMixingOnAudioStop(streamId, true);
    onTxState(groupId, streamId, MediaState::STOPPED, MediaError::NONE);
    return true;
  }
  MODEL_LOG(ecc(), NUVLogLevel_Error, "Failed stop media transmit on MAVO audio media session" << errorText(error, "- "));
  onTxState(groupId, streamId, MediaState::ERRORSTATE, isSet(error) ? mavoToEcc(error) : MediaError::INTERNAL_ERROR);
  return false;
}

// Changes the far end on the session without a new start. Unlike the start and stop methods it
// reports no state to the observers, so the return value is the only sign of failure.
bool MavoAudioProvider::setTxAddress(int, int streamId, const std::string& address, int port) {
  SharedPtr<AudioSession> session = getSessionForStreamId(streamId);
  if (session == SharedPtr<AudioSession>()) {
    MODEL_LOG(ecc(), NUVLogLevel_Error,
              "Failed to set remote address for unknown stream " << streamId << " rx " << address << ":" << port);
    return false;
  }
  // Without a complete address there is nothing to set yet. That counts as success, and the
  // session keeps the address it had.
  if (port == 0 || address.empty()) return true;
  MAVOError error(MAVO_NO_ERROR);
  if (session->setRemoteAddress(address, static_cast<unsigned>(port), &error) && !isSet(error)) return true;
  MODEL_LOG(ecc(), NUVLogLevel_Error, "Failed to set remote address for tx " << address << ":" << port << errorText(error));
  return false;
}

// Can be called for an id that is not in the map: the result of removeStream is not looked at,
// NONE is still reported for both directions, and the return is true.
bool MavoAudioProvider::release(int groupId, int streamId) {
  MODEL_LOG(term(), NUVLogLevel_Debug, "release(" << groupId << ", " << streamId << ")");
  // A released line leaves conference mixing too, so that its id does not keep the mixer on.
  processMixingOnAudioStop(streamId, true);
  // Both mixing calls come before removeStream, while the line's session can still be found by its
  // id.
  processMixingOnAudioStop(streamId, false);
  removeStream(streamId);
  // Reported after the removal, so an observer that looks the line up from this callback no longer
  // finds it in the map.
  onTxState(groupId, streamId, MediaState::NONE, MediaError::NONE);
  onRxState(groupId, streamId, MediaState::NONE, MediaError::NONE);
  return true;
}

bool MavoAudioProvider::getPort(int groupId, int streamId, int& port) {
  MODEL_LOG(term(), NUVLogLevel_Debug, "getPort(" << groupId << ", " << streamId << ", " << port << ")");
  SharedPtr<AudioSession> session = getSessionForStreamId(streamId);
  if (session == SharedPtr<AudioSession>()) return false;
  // Gives the RTP port only, read from the current session, so it stays right after a re-creation
  // on new connections. When there is no session, port is left unchanged.
  port = session->getLocalRTPPort();
  return true;
}

std::vector<MediaCodec::MediaCodecType> MavoAudioProvider::getCodecList() {
  MODEL_LOG(term(), NUVLogLevel_Debug, "getCodecList()");
  // The engine is probed once, on the first call, and the result is shared by all provider objects
  // for the life of the process. A codec that could not be made at that moment stays out of the
  // list. C++ makes this initialisation run once even with concurrent first calls.
  static const std::vector<MediaCodec::MediaCodecType> codecs = availableCodecs();
  return codecs;
}

// Keeps the range and passes it to the engine for audio only. alloc does not read these fields, so
// a caller must still give it a range.
void MavoAudioProvider::setPortRange(int start, int end) {
  m_PortRangeStart = start;
  m_PortRangeEnd = end;
  termination::setEnginePortRange(m_Engine, MEDIA_TYPE_AUDIO, start, end);
}

// This and the bandwidth settings below are addressed by groupId, so they apply to the call's
// stream group and not to a single line. alloc creates that group with the call's first line.
void MavoAudioProvider::setTxMaxBandwidth(int groupId, int kbps) {
  termination::setTxMaxBandwidth(m_Engine, groupId, kbps);
}

void MavoAudioProvider::setRxMaxBandwidth(int groupId, int kbps) {
  termination::setRxMaxBandwidth(m_Engine, groupId, kbps);
}

bool MavoAudioProvider::setStartingTxBandwidth(int groupId, int kbps) {
  return termination::setStartingTxBandwidth(m_Engine, groupId, kbps, "Unable to get MavoStreamGroup for groupid ", true);
}

bool MavoAudioProvider::setStartingRxBandwidth(int groupId, int kbps) {
  return termination::setStartingRxBandwidth(m_Engine, groupId, kbps, "Unable to get MavoStreamGroup for session", false);
}

bool MavoAudioProvider::setFastNetworkAdaptationPolicy(int groupId, bool enabled, int kbps) {
  return termination::setFastNetworkAdaptationPolicy(m_Engine, groupId, enabled, kbps);
}

// A fixed answer for each call: no group is looked up, so an unknown groupId gives false as well.
bool MavoAudioProvider::isRemoteEndPointMavoBased(int) { return false; }

}  // namespace ecc
}  // namespace nuv
