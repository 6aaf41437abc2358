// The video lines of calls: allocation, receive and transmit start and stop with the H.264
// negotiation and the call's video budget, the remote address, release, ports, mute and the
// call's bandwidth settings.

#include <algorithm>

#include "callcontrol/src/common/thread/Timeout.h"
#include "media/src/media/contract/H264.h"
#include "media/src/media/providers/MavoAudioStream.h"
#include "media/src/media/providers/MavoEncryptionParameters.h"
#include "media/src/media/providers/MavoEngine.h"
#include "media/src/media/providers/MavoStreamGroup.h"
#include "media/src/media/providers/MavoVideoProvider.h"
#include "media/src/media/providers/MavoVideoStream.h"
#include "media/src/media/providers/ProviderLog.h"
#include "media/src/media/providers/mavoToEcc.h"

namespace nuv {
namespace ecc {

using namespace providerlog;
using namespace NUV::media::rtp;

namespace {

// Below this a video line is not started.
constexpr int kMinimumVideoKbps = 32;
// Far beyond any video line; keeps kbit/s sums and their bit/s far from the int range's end.
constexpr int kMaximumVideoKbps = 1000000;

// Keeps -1, the mark for a maximum that was never set. Integer division alone would turn -1 into
// 0, and txStart would then take "not set" for a maximum of nothing. Other values round toward
// zero, so 512999 gives 512.
int kbpsOf(int bps) { return bps == -1 ? -1 : bps / 1000; }

// One side's H.264 limits: its own values where it names them, else its level's.
struct Limits {
  // limitsOf fills these fields by position, so this order and its brace list must change
  // together: the three neighbouring unsigned values could trade places and still compile.
  int level;
  unsigned maxFs, maxBr, maxMbps;
  // Copied as given, with no level default. In our own limit, a packetizationMode of -1 and a
  // maxRcmdNaluSize of 0 or less mean that nothing is capped.
  int packetizationMode, maxRcmdNaluSize;
};

// A zero in maxFs, maxBr or maxMbps means the side did not name it, and the level's row supplies
// the figure: a maxBr of 0 takes row->maxBr, while 2500 stays 2500. Returns false only for a level
// without a row, and then leaves out untouched.
bool limitsOf(const H264VideoParameters& p, Limits& out) {
  std::optional<H264::Level> row = H264::Level::get(p.getLevel());
  if (!row) return false;
  out = {p.getLevel(),
         p.getMaxFs() != 0 ? p.getMaxFs() : row->maxFs,
         p.getMaxBr() != 0 ? p.getMaxBr() : row->maxBr,
         p.getMaxMbps() != 0 ? p.getMaxMbps() : row->maxMbps,
         p.getPacketizationMode(),
         p.getMaxRcmdNaluSize()};
  return true;
}

// The send rate in kbit/s that the H.264 codec made from the far end's request and our own
// limit can carry: the smallest of both sides' max-br and the combined level's; 0 when a level
// is unknown (the codec negotiation then fails and says why).
int codecMaxBrKbps(const H264VideoParameters& requested, const std::shared_ptr<H264VideoParameters>& limit) {
  Limits want{}, own{};
  if (!limit || !limitsOf(requested, want) || !limitsOf(*limit, own)) return 0;
  // The combined level is the lower of the two, as in negotiateTransmitCodec, so that the budget
  // worked out here matches the codec made there.
  std::optional<H264::Level> row = H264::Level::get(static_cast<H264::LevelType>(std::min(want.level, own.level)));
  if (!row) return 0;
  // With 5000 wanted, 2000 of our own and 4000 in the row, the result is 2000. The ceiling is
  // applied while the values are still unsigned, so the cast to int cannot overflow.
  return static_cast<int>(std::min({want.maxBr, own.maxBr, row->maxBr, static_cast<unsigned>(kMaximumVideoKbps)}));
}

}  // namespace

// Replaces what out held rather than adding to it. An empty input therefore gives an empty list,
// which negotiateTransmitCodec passes on as no list.
void copy(std::vector<VideoResolution>& out, const std::vector<Resolution>& in) {
  out.clear();
  for (const Resolution& r : in) out.push_back({r.width, r.height});
}

// Works down from the engine's connections through the call's stream group to the stream and its
// session, and registers the stream under streamId before reading its port. A failure on the way
// returns false, and port is written only once a session is known to exist.
bool MavoVideoProvider::alloc(int groupId, int streamId, int portRangeStart, int portRangeEnd,
                              const std::string& localAddress, int requestedPort, int& port,
                              VideoStreamTypeEnum::VideoStreamType type) {
  MODEL_LOG(term(), NUVLogLevel_Debug,
            "alloc(" << groupId << ", " << streamId << ", " << portRangeStart << ", " << portRangeEnd << ", "
                     << localAddress << ", " << requestedPort << ", " << port << ", " << static_cast<int>(type) << ")");
  // One allocation serves both directions, so a failure puts receive and transmit into the error
  // state together.
  auto fail = [&](const char* text, MediaError::MediaErrorCode code) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, text);
    onRxState(groupId, streamId, MediaState::ERRORSTATE, code);
    onTxState(groupId, streamId, MediaState::ERRORSTATE, code);
    return false;
  };
  // Without an engine the factory stays empty, and so do the connections. The check on them below
  // then returns before m_Engine is dereferenced for the group.
  SharedPtr<ConnectionFactory> factory = m_Engine ? m_Engine->getConnectionFactory() : SharedPtr<ConnectionFactory>();
  SharedPtr<ConnectionGroup> connections;
  if (factory != SharedPtr<ConnectionFactory>()) {
    factory->configure(localAddress, "", "", "", false);
    // Two connections are asked for because connection 0 carries RTP and connection 1 RTCP. The
    // count is checked below before either index is used.
    connections = factory->createConnectionGroup(2, static_cast<unsigned>(portRangeStart),
                                                 static_cast<unsigned>(portRangeEnd));
  }
  if (connections == SharedPtr<ConnectionGroup>() || connections->getNumConnections() < 2)
    return fail("Failed to create ConnectionGroup", MediaError::INTERNAL_ERROR);
  // The group is shared by the lines of one call, so an existing one is reused and only a newly
  // made one is added to m_Groups. Sharing it lets txStart find the audio stream whose rate it
  // subtracts from the call's maximum.
  std::shared_ptr<MavoStreamGroup> group = m_Engine->getStreamGroup(groupId);
  if (!group) {
    group = m_Engine->createStreamGroup(groupId);
    if (!group) return fail("Failed to create StreamGroup", MediaError::ALLOCATION_FAILURE);
    MODEL_LOG(ecc(), NUVLogLevel_Info, "Created StreamGroup");
    m_Groups.add(group);
  }
  std::shared_ptr<MavoVideoStream> stream = group->createVideoStream(streamId, type, connections);
  if (!stream) return fail("Failed to create MAVO VideoSession", MediaError::INTERNAL_ERROR);
  MODEL_LOG(ecc(), NUVLogLevel_Info, "Added MAVO video media session for streamId " << streamId);
  // Makes this provider the listener for the stream's key-frame requests and picture sizes, before
  // the stream can be found by its id.
  stream->addObserver(this, "MavoVideoStreamObserver");
  addStream(streamId, stream);
  SharedPtr<VideoSession> session = stream->getSession();
  if (session == SharedPtr<VideoSession>()) return fail("Failed to create MAVO Session", MediaError::INTERNAL_ERROR);
  // The session's own ports: a line allocated again while its stream lives keeps the stream's
  // sockets, and the connections made above then go unused.
  port = session->getLocalRTPPort();
  MODEL_LOG(ecc(), NUVLogLevel_Debug,
            "Allocated sockets " << connections->getConnection(0)->getLocalAddr() << ":" << session->getLocalRTPPort()
                                 << " (RTP), " << connections->getConnection(1)->getLocalAddr() << ":"
                                 << session->getLocalRTCPPort() << " (RTCP)");
  // Reported last, when the stream is registered and port is filled in.
  onRxState(groupId, streamId, MediaState::ALLOCATED, MediaError::NONE);
  onTxState(groupId, streamId, MediaState::ALLOCATED, MediaError::NONE);
  return true;
}

// Checks the stream, the parameters and the SRTP suite before it touches the session, then creates
// the codec, adds it and starts receive. A failure reports the receive direction only and returns
// false; transmit keeps its state.
bool MavoVideoProvider::rxStart(int groupId, int streamId, std::shared_ptr<MediaParameters> parameters,
                                std::shared_ptr<EncryptionParameters> encryption) {
  MODEL_LOG(term(), NUVLogLevel_Debug,
            "rxStart(" << groupId << ", " << streamId << ", " << parameters.get() << ", " << encryption.get() << ")");
  MavoEncryptionParameters srtp(encryption);
  MAVOError error(MAVO_NO_ERROR);
  auto fail = [&](MediaError::MediaErrorCode code) {
    onRxState(groupId, streamId, MediaState::ERRORSTATE, code);
    return false;
  };
  // Captures error by reference, so it reads what the latest engine call left there. The text goes
  // through "%s" so that a percent sign in the engine's message is not taken for a format
  // directive.
  auto failWithError = [&](const char* text) {
    NUV_LOGF(ecc(), NUVLogLevel_Error, "%s", (text + errorText(error, "- ")).c_str());
    // A call may return false without filling in error. There is then no engine code to translate,
    // and INTERNAL_ERROR stands in.
    return fail(isSet(error) ? mavoToEcc(error) : MediaError::INTERNAL_ERROR);
  };
  std::shared_ptr<MavoVideoStream> stream = getStream(streamId);
  if (!stream) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "No such VideoSession");
    return fail(MediaError::INTERNAL_ERROR);
  }
  // Receive uses only the payload type, which every kind of parameters carries.
  if (!parameters) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "No AV Params");
    return fail(MediaError::INTERNAL_ERROR);
  }
  // An unknown suite ends the start here, before a codec is added, so the line does not begin
  // receiving with key parameters that could not be built for it.
  if (srtp.hasUnknownSuite()) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "Unsupported SRTP crypto suite " << srtp.suite());
    return fail(MediaError::INTERNAL_ERROR);
  }
  SharedPtr<VideoSession> session = stream->getSession();
  SharedPtr<H264AVCCodec> codec = H264AVCCodec::create(parameters->getPayloadType(), &error);
  if (codec == SharedPtr<H264AVCCodec>() || isSet(error)) return failWithError("Failed to create H264 codec");
  MODEL_LOG(ecc(), NUVLogLevel_Info, "Created H264 codec");
  // Both the return value and error are tested, here and for the start below, since either can
  // tell of a failure. The codec goes in before receive starts, so that the first packets find it.
  if (!session->addReceiveCodec(SharedPtr<Codec>(codec), &error) || isSet(error))
    return failWithError("Failed to add H264 receive codec to MAVO video media session");
  if (!session->startMediaReceive(srtp.getCryptoParams(), &error) || isSet(error))
    return failWithError("Failed start media receive on MAVO video media session");
  onRxState(groupId, streamId, MediaState::STARTED, MediaError::NONE);
  return true;
}

// Takes the smaller of the far end's request and our own limit for each value, then drops those
// the combined level already covers. An empty result means failure, already logged here. The error
// argument is filled only by the codec's creation, so an unknown level leaves it unset.
SharedPtr<Codec> MavoVideoProvider::negotiateTransmitCodec(const H264VideoParameters& requested,
                                                           VideoStreamTypeEnum::VideoStreamType type,
                                                           const std::vector<VideoResolution>& resolutions,
                                                           MAVOError& error) {
  NUV_LOGF(ecc(), NUVLogLevel_Info,
           "Requested H264 Codec: profile_level_id = %d, max_fs = %d, max_br = %d, max_mbps = %d, "
           "packetization_mode = %d, max_rcmd_nalu = %d, b=%d",
           static_cast<int>(requested.getLevel()), static_cast<int>(requested.getMaxFs()),
           static_cast<int>(requested.getMaxBr()), static_cast<int>(requested.getMaxMbps()),
           requested.getPacketizationMode(), requested.getMaxRcmdNaluSize(), static_cast<int>(requested.getBw()));
  // The limit depends on the line's type, so main video and presentation can be held to different
  // maxima.
  std::shared_ptr<H264VideoParameters> limitParameters = getTxMaxH264Capabilities(type);
  if (!limitParameters) return SharedPtr<Codec>();
  Limits limit{}, want{};
  if (!limitsOf(*limitParameters, limit)) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "Unknown H.264 profile limit_level " << limitParameters->getLevel());
    return SharedPtr<Codec>();
  }
  NUV_LOGF(ecc(), NUVLogLevel_Info,
           "Limit H264 Codec: profile_level_id = %d, max_fs = %d, max_br = %d, max_mbps = %d, "
           "packetization_mode = %d, max_rcmd_nalu = %d",
           limit.level, static_cast<int>(limit.maxFs), static_cast<int>(limit.maxBr), static_cast<int>(limit.maxMbps),
           limit.packetizationMode, limit.maxRcmdNaluSize);
  if (!limitsOf(requested, want)) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "Unknown H.264 profile signaled_level " << requested.getLevel());
    return SharedPtr<Codec>();
  }
  NUV_LOGF(ecc(), NUVLogLevel_Debug,
           "Explicit Requested H264 Codec: profile_level_id = %d, max_fs = %d, max_br = %d, max_mbps = %d, "
           "packetization_mode = %d, max_rcmd_nalu = %d",
           want.level, static_cast<int>(want.maxFs), static_cast<int>(want.maxBr), static_cast<int>(want.maxMbps),
           want.packetizationMode, want.maxRcmdNaluSize);
  Limits use{};
  // Each value is reduced on its own. With our maxBr at 2000 and maxFs at 8160 against a wanted
  // 4000 and 3600, the result is 2000 and 3600, a mix that neither side named.
  use.level = std::min(limit.level, want.level);
  use.maxBr = std::min(limit.maxBr, want.maxBr);
  use.maxFs = std::min(limit.maxFs, want.maxFs);
  use.maxMbps = std::min(limit.maxMbps, want.maxMbps);
  // A negative wanted mode counts as 0. Our own limit then applies only if it is set: wanted 1
  // against limit 0 gives 0, wanted 1 against limit -1 stays 1, and wanted -1 gives 0 whatever
  // limit of 0 or more we have.
  use.packetizationMode = std::max(want.packetizationMode, 0);
  if (limit.packetizationMode != -1) use.packetizationMode = std::min(use.packetizationMode, limit.packetizationMode);
  // Same pattern, but here a limit of 0 means no cap: wanted 3000 against 1300 gives 1300, and
  // against 0 it stays 3000. A wanted size of 0 stays 0.
  use.maxRcmdNaluSize = std::max(want.maxRcmdNaluSize, 0);
  if (limit.maxRcmdNaluSize > 0) use.maxRcmdNaluSize = std::min(use.maxRcmdNaluSize, limit.maxRcmdNaluSize);
  // The combined level's own row is needed for the comparison below, and it can differ from the
  // row that filled in either side's values.
  std::optional<H264::Level> row = H264::Level::get(static_cast<H264::LevelType>(use.level));
  if (!row) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "Unknown H.264 profile level " << use.level);
    return SharedPtr<Codec>();
  }
  // What the level already implies is not signalled.
  if (row->maxBr >= use.maxBr) use.maxBr = 0;
  // With a row maxFs of 3600, a result of 3600 or 1200 becomes 0, while 8160 stays and is passed
  // on. Only values above the level survive.
  if (row->maxFs >= use.maxFs) use.maxFs = 0;
  if (row->maxMbps >= use.maxMbps) use.maxMbps = 0;
  NUV_LOGF(ecc(), NUVLogLevel_Info,
           "Creating H264 Codec: profile_level_id = %d, max_fs = %d, max_br = %d, max_mbps = %d, "
           "packetization_mode = %d, max_rcmd_nalu = %d",
           use.level, static_cast<int>(use.maxFs), static_cast<int>(use.maxBr), static_cast<int>(use.maxMbps),
           use.packetizationMode, use.maxRcmdNaluSize);
  // The payload type is the one the far end asked for. An empty resolution list is passed as a
  // null pointer, and a filled one is only pointed to, so the caller's vector has to outlive the
  // call.
  SharedPtr<H264AVCCodec> codec = H264AVCCodec::create(
      requested.getPayloadType(), use.level, use.maxFs, use.maxBr, use.maxMbps,
      static_cast<unsigned>(use.packetizationMode), static_cast<unsigned>(use.maxRcmdNaluSize),
      resolutions.empty() ? nullptr : &resolutions, &error);
  if (codec == SharedPtr<H264AVCCodec>() || isSet(error)) {
    NUV_LOGF(ecc(), NUVLogLevel_Error, "%s", ("Failed to create H264 codec" + errorText(error, "- ")).c_str());
    return SharedPtr<Codec>();
  }
  return SharedPtr<Codec>(codec);
}

// Settles the call's bandwidth before the codec: the group's maximum is set or lowered, the audio
// share is taken off, and only a sufficient rest leads to negotiation and start. The outcome
// travels in the state given to onTxState; the return value is true either way.
bool MavoVideoProvider::txStart(int groupId, int streamId, const std::string& remoteAddress, int remotePort,
                                std::shared_ptr<MediaParameters> parameters,
                                std::shared_ptr<EncryptionParameters> encryption) {
  MODEL_LOG(term(), NUVLogLevel_Debug,
            "txStart(" << groupId << ", " << streamId << ", " << remoteAddress << ", " << remotePort << ", "
                       << parameters.get() << ", " << encryption.get() << ")");
  // Gives null both for missing parameters and for parameters of another kind; the check below
  // treats the two alike. Receive needs no such cast because it uses the payload type alone.
  std::shared_ptr<H264VideoParameters> h264 = std::dynamic_pointer_cast<H264VideoParameters>(parameters);
  MavoEncryptionParameters srtp(encryption);
  MAVOError error(MAVO_NO_ERROR);
  auto fail = [&](MediaError::MediaErrorCode code) {
    onTxState(groupId, streamId, MediaState::ERRORSTATE, code);
    return true;
  };
  auto failWithError = [&](const char* text) {
    NUV_LOGF(ecc(), NUVLogLevel_Error, "%s", (text + errorText(error, "- ")).c_str());
    return fail(MediaError::INTERNAL_ERROR);
  };
  std::shared_ptr<MavoVideoStream> stream = getStream(streamId);
  if (!stream) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "No such Video Stream " << streamId);
    return fail(MediaError::INTERNAL_ERROR);
  }
  if (!h264) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "No AV Params");
    return fail(MediaError::INTERNAL_ERROR);
  }
  std::shared_ptr<MavoStreamGroup> group = stream->getStreamGroup();
  if (!group) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "No such stream group " << groupId);
    return fail(MediaError::INTERNAL_ERROR);
  }
  if (srtp.hasUnknownSuite()) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "Unsupported SRTP crypto suite " << srtp.suite());
    return fail(MediaError::INTERNAL_ERROR);
  }
  SharedPtr<VideoSession> session = stream->getSession();
  // Only the main video line sets this flag on the shared group. A presentation line starting
  // later leaves it as it was.
  if (stream->getType() == VideoStreamTypeEnum::Video) group->setRemoteEndPointIsMavoBased(h264->isRemoteEndpointMavoBased());
  std::vector<VideoResolution> resolutions;
  copy(resolutions, h264->getResolutionWhitelist());
  std::shared_ptr<MavoAudioStream> audioStream = group->getAudioStream();
  // Without an audio stream in the group, the whole of the call's maximum is left to video.
  const int audioKbps = audioStream ? audioStream->getMaxTxBitrate() : 0;
  // DSCP is the upper six bits of the TOS byte. The mask clears the lower two and the shift moves
  // the rest down, so a TOS of 136 gives 34.
  const uint16_t dscp = static_cast<uint16_t>((h264->getDscpTos() & 0xFFFC) >> 2);
  if (h264->getDscpEnabled()) {
    MODEL_LOG(ecc(), NUVLogLevel_Debug, "DSCP marking is enabled");
    // A separate error object keeps a failed marking out of error, which the steps below test.
    // Marking is optional: its failure is logged and the line still starts.
    MAVOError dscpError(MAVO_NO_ERROR);
    session->setDSCPMarking(dscp, dscp, &dscpError);
    if (isSet(dscpError))
      MODEL_LOG(ecc(), NUVLogLevel_Error, "Can not setDSCPMarking(" << dscp << ") " << dscpError.getString());
  } else {
    MODEL_LOG(ecc(), NUVLogLevel_Debug, "DSCP marking is disabled");
  }
  // Capped while still unsigned, so that a huge figure from the far end, say 3000000000, becomes
  // 1000000 and not a negative int.
  const int farKbps = static_cast<int>(std::min(h264->getBw(), static_cast<unsigned>(kMaximumVideoKbps)));
  // No bandwidth line from the far end means no cap from it: video then goes at what the H.264
  // level both sides can do allows, never at nothing. A far-end line caps a larger maximum.
  const int videoLimitKbps =
      farKbps != 0 ? farKbps : codecMaxBrKbps(*h264, getTxMaxH264Capabilities(stream->getType()));
  // With audio at 64 and a far-end line of 1000, an unset maximum becomes 1064 and a maximum of
  // 2000 drops to 1064. A maximum of 500 is already lower and stays, which leaves 436 for video.
  // The far end can lower the maximum but does not raise it.
  const int currentMaxKbps = kbpsOf(group->getTxMaxBandwidth());
  if (currentMaxKbps == -1) {
    MODEL_LOG(ecc(), NUVLogLevel_Error,
              "No Max bandwidth for session set. Setting it to audio + video=" << audioKbps + videoLimitKbps);
    group->setTxMaxBandwidth(kbpsToBps(audioKbps + videoLimitKbps));
  } else if (farKbps != 0 && currentMaxKbps > audioKbps + farKbps) {
    MODEL_LOG(ecc(), NUVLogLevel_Info, "Far end caps the session bandwidth at audio + video=" << audioKbps + farKbps);
    group->setTxMaxBandwidth(kbpsToBps(audioKbps + farKbps));
  }
  // A maximum below the audio share leaves video nothing, not a negative budget.
  const int videoKbps = std::max(0, kbpsOf(group->getTxMaxBandwidth()) - audioKbps);
  // A maximum of 80 with audio at 64 leaves 16, which is below 32 and refused. The far end's own
  // line is tested as well, with 0 left out because it means no line was given and not a rate of
  // nothing.
  if (videoKbps < kMinimumVideoKbps || (h264->getBw() != 0 && h264->getBw() < static_cast<unsigned>(kMinimumVideoKbps))) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "Insufficient bandwidth for video " << videoKbps << "kbps");
    return fail(MediaError::INSUFFICIENT_BANDWIDTH);
  }
  MODEL_LOG(ecc(), NUVLogLevel_Info, "Max bandwidth for video " << videoKbps << "kbps");
  // Uses fail rather than failWithError below, since the negotiation has already logged its own
  // reason.
  SharedPtr<Codec> codec = negotiateTransmitCodec(*h264, stream->getType(), resolutions, error);
  if (codec == SharedPtr<Codec>()) return fail(MediaError::INTERNAL_ERROR);
  // The transmit codec is in place before transmit starts, so that the session has something to
  // encode with from the first picture.
  if (!session->addTransmitCodec(codec, &error) || isSet(error))
    return failWithError("Failed to add H264 transmit codec to MAVO video media session");
  MODEL_LOG(ecc(), NUVLogLevel_Info, "Starting Transmission");
  if (!session->startMediaTransmit(remoteAddress, static_cast<unsigned>(remotePort), srtp.getCryptoParams(), &error) ||
      isSet(error))
    return failWithError("Failed start media transmit on MAVO video media session");
  MODEL_LOG(ecc(), NUVLogLevel_Info, "Starting Transmission - done");
  // The 20 ms delay puts the request on the stream's timer thread, so the observers are not called
  // from inside this start. It merges with a request already pending and is subject to the
  // stream's throttle.
  stream->keyFrameRequest(20);
  onTxState(groupId, streamId, MediaState::STARTED, MediaError::NONE);
  return true;
}

bool MavoVideoProvider::rxStop(int groupId, int streamId) {
  MODEL_LOG(term(), NUVLogLevel_Debug, "rxStop(" << groupId << ", " << streamId << ")");
  std::shared_ptr<MavoVideoStream> stream = getStream(streamId);
  if (!stream) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "No such VideoSession");
    onRxState(groupId, streamId, MediaState::ERRORSTATE, MediaError::INTERNAL_ERROR);
    return false;
  }
  MAVOError error(MAVO_NO_ERROR);
  // STOPPED is reported only if the call returned true and left no error; otherwise receive goes
  // to the error state.
  if (stream->getSession()->stopMediaReceive(&error) && !isSet(error)) {
    onRxState(groupId, streamId, MediaState::STOPPED, MediaError::NONE);
    return true;
  }
  MODEL_LOG(ecc(), NUVLogLevel_Error, "Failed stop media receive on MAVO video media session" << errorText(error, "- "));
  onRxState(groupId, streamId, MediaState::ERRORSTATE, isSet(error) ? mavoToEcc(error) : MediaError::INTERNAL_ERROR);
  return false;
}

bool MavoVideoProvider::txStop(int groupId, int streamId) {
  MODEL_LOG(term(), NUVLogLevel_Debug, "txStop(" << groupId << ", " << streamId << ")");
  std::shared_ptr<MavoVideoStream> stream = getStream(streamId);
  if (!stream) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "No such VideoSession");
    onTxState(groupId, streamId, MediaState::ERRORSTATE, MediaError::INTERNAL_ERROR);
    return false;
  }
  // No error object is passed and the result is not read: once the stream is found, STOPPED is
  // reported in any case.
  stream->getSession()->stopMediaTransmit(nullptr);
  onTxState(groupId, streamId, MediaState::STOPPED, MediaError::NONE);
  return true;
}

// The first argument, the group, is not used. Failures are told by the return value and the log
// alone; no state is reported.
bool MavoVideoProvider::setTxAddress(int, int streamId, const std::string& address, int port) {
  std::shared_ptr<MavoVideoStream> stream = getStream(streamId);
  if (!stream) {
    MODEL_LOG(ecc(), NUVLogLevel_Error,
              "Failed to set remote address for unknown stream " << streamId << " rx " << address << ":" << port);
    return false;
  }
  // No port or no address means there is nothing to set yet. That counts as success and leaves the
  // session's remote address alone, but an unknown stream has already failed above.
  if (port == 0 || address.empty()) return true;
  MAVOError error(MAVO_NO_ERROR);
  if (stream->getSession()->setRemoteAddress(address, static_cast<unsigned>(port), &error) && !isSet(error)) return true;
  MODEL_LOG(ecc(), NUVLogLevel_Error, "Failed to set remote address for tx " << address << ":" << port << errorText(error));
  return false;
}

// The stream is stopped while the provider still holds it and only then removed, so media has
// ended before the provider's reference goes. An unknown stream is no failure: both directions
// still report NONE and the result is true.
bool MavoVideoProvider::release(int groupId, int streamId) {
  MODEL_LOG(term(), NUVLogLevel_Debug, "release(" << groupId << ", " << streamId << ")");
  if (std::shared_ptr<MavoVideoStream> stream = getStream(streamId)) stream->stop();
  removeStream(streamId);
  onTxState(groupId, streamId, MediaState::NONE, MediaError::NONE);
  onRxState(groupId, streamId, MediaState::NONE, MediaError::NONE);
  return true;
}

// Leaves port untouched when it returns false, so the caller's value is meaningful only after
// true.
bool MavoVideoProvider::getPort(int groupId, int streamId, int& port) {
  MODEL_LOG(term(), NUVLogLevel_Debug, "getPort(" << groupId << ", " << streamId << ", " << port << ")");
  std::shared_ptr<MavoVideoStream> stream = getStream(streamId);
  if (!stream) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "No such VideoSession");
    return false;
  }
  SharedPtr<VideoSession> session = stream->getSession();
  if (session == SharedPtr<VideoSession>()) return false;
  port = session->getLocalRTPPort();
  return true;
}

std::vector<MediaCodec::MediaCodecType> MavoVideoProvider::getCodecList() {
  MODEL_LOG(term(), NUVLogLevel_Debug, "getCodecList()");
  // Built once on the first call; the return by value gives each caller its own copy to change.
  static const std::vector<MediaCodec::MediaCodecType> codecs{MediaCodec::H264};
  return codecs;
}

void MavoVideoProvider::setPortRange(int start, int end) {
  // The guard needs its name: it lives to the end of the method and so spans the engine call,
  // where an unnamed temporary would end on this line.
  Timeout guard("setPortRange", 3000);
  // Kept here besides being handed to the engine. alloc does not read these two; it uses the range
  // in its own arguments.
  m_PortRangeStart = start;
  m_PortRangeEnd = end;
  termination::setEnginePortRange(m_Engine, MEDIA_TYPE_VIDEO, start, end);
}

// The maximum belongs to the group and covers audio and video together. txStart reads it when a
// line starts, takes off the audio share and may lower it to the far end's cap.
void MavoVideoProvider::setTxMaxBandwidth(int groupId, int kbps) {
  termination::setTxMaxBandwidth(m_Engine, groupId, kbps);
}

void MavoVideoProvider::setRxMaxBandwidth(int groupId, int kbps) {
  termination::setRxMaxBandwidth(m_Engine, groupId, kbps);
}

bool MavoVideoProvider::setStartingTxBandwidth(int groupId, int kbps) {
  return termination::setStartingTxBandwidth(m_Engine, groupId, kbps, "Unable to get MavoStreamGroup for session", false);
}

bool MavoVideoProvider::setStartingRxBandwidth(int groupId, int kbps) {
  return termination::setStartingRxBandwidth(m_Engine, groupId, kbps, "Unable to get MavoStreamGroup for session", false);
}

bool MavoVideoProvider::setFastNetworkAdaptationPolicy(int groupId, bool enabled, int kbps) {
  return termination::setFastNetworkAdaptationPolicy(m_Engine, groupId, enabled, kbps);
}

// Answers from the flag that txStart stores when the main video line starts. False also comes back
// when there is no engine or no such group.
bool MavoVideoProvider::isRemoteEndPointMavoBased(int groupId) {
  MODEL_LOG(term(), NUVLogLevel_Debug, "isRemoteEndPointMavoBased(" << groupId << ")");
  std::shared_ptr<MavoStreamGroup> group = m_Engine ? m_Engine->getStreamGroup(groupId) : nullptr;
  if (group) return group->isRemoteEndPointIsMavoBased();
  MODEL_LOG(ecc(), NUVLogLevel_Error, "Unable to get MavoStreamGroup for groupid " << groupId);
  return false;
}

// The group serves only the log; the stream is found by streamId alone. For a known stream the
// result is whatever its setMuted returns.
bool MavoVideoProvider::setMute(int groupId, int streamId, bool mute) {
  MODEL_LOG(term(), NUVLogLevel_Debug, "setMute(" << groupId << ", " << streamId << ", " << (mute ? 1 : 0) << ")");
  std::shared_ptr<MavoVideoStream> stream = getStream(streamId);
  if (!stream) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "Cannot mute, cannot find MavoVideoStream for streamId " << streamId);
    return false;
  }
  return stream->setMuted(mute);
}

// False can mean an unknown stream as well as one that is not muted; only the log tells them
// apart.
bool MavoVideoProvider::isMuted(int groupId, int streamId) {
  MODEL_LOG(term(), NUVLogLevel_Debug, "isMuted(" << groupId << ", " << streamId << ")");
  std::shared_ptr<MavoVideoStream> stream = getStream(streamId);
  if (!stream) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "cannot find stream " << streamId);
    return false;
  }
  return stream->isMuted();
}

}  // namespace ecc
}  // namespace nuv
