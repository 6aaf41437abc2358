// A session's side of the call's send bandwidth: FEC overhead and the DSCP marking of its
// packets. The video and audio send rates are in VideoSessionImpl and AudioSessionImpl.
#include "media/mavo/src/main/MAVOLogger.h"
#include "media/mavo/src/main/SessionImpl.h"

namespace NUV {
namespace media {
namespace rtp {
namespace {
const char* kFile = "mavo/src/main/SessionImpl";

// The media layer's FEC mode of a session's media type; a presentation shares the video mode.
// Mode 0 has no meaning (one repair share per no media share) and counts as off, like -1.
int fecModeOf(SessionGroupImpl* group, const SessionType& type) {
  RefPtr<Zel::MediaResilienceControl> mrc = group ? group->get_mrc() : RefPtr<Zel::MediaResilienceControl>();
  int mode = mrc ? mrc->get_fec_mode_for_media_type(type.getMediaType()) : -1;
  return mode > 0 ? mode : -1;
}
}  // namespace

int SessionImpl::getFECOverhead() {
  MAVO_TRACE(5, nullptr, "session_id=%d", sessionId_);
  if (!isTransmitting()) return 0;
  RefPtr<Zel::MediaSessionDescriptor> d = getRemoteDescriptor();
  if (!d) {
    MAVO_WARN("session descriptor is no longer valid (shutting down?) session=%p", static_cast<void*>(this));
    return 0;
  }
  int base = sessionType_ == SessionType::Audio ? d->get_max_codec_rate() : d->get_media_bitrate();
  int mode = fecModeOf(sessionGroup_.operator->(), sessionType_);
  int overhead = mode == -1 ? 0 : static_cast<int>(static_cast<float>(base) / static_cast<float>(mode));
  MAVO_RETURN_TRACE(4, overhead, "FEC Overhead");
  return overhead;
}

void SessionImpl::adjustBitratesForFECOverhead(int bitrateReduction) {
  MAVO_TRACE(5, nullptr, "session_id=%d, bitrateReduction=%d", sessionId_, bitrateReduction);
  if (!isTransmitting()) return;
  RefPtr<Zel::MediaSessionDescriptor> d = getRemoteDescriptor();
  if (!d) {
    MAVO_WARN("session descriptor is no longer valid (shutting down?) session=%p", static_cast<void*>(this));
    return;
  }
  int total = d->get_media_bitrate();
  if (total <= 0) return;
  int left = total - bitrateReduction;
  int mode = fecModeOf(sessionGroup_.operator->(), sessionType_);
  int media = mode == -1 ? left
                         : static_cast<int>(static_cast<float>(left) * static_cast<float>(mode) /
                                            static_cast<float>(mode + 1));
  d->set_overhead_bitrate(total - media);
  MAVO_WARN("totalBitrate=%d, overheadBitrate=%d, fecMode=%d", total, total - media, mode);
}

bool SessionImpl::setDSCPMarking(unsigned int rtp_dscp, unsigned int rtcp_dscp, MAVOError* error) {
  MAVO_TRACE(4, error, "rtp_dscp=%u, rtcp_dscp=%u, session_id=%u", rtp_dscp, rtcp_dscp, static_cast<unsigned>(sessionId_));
  MAVO_SESSION_OPEN(false)
  if (rtp_dscp >= 64) {
    MAVO_FAIL(error, MAVO_INVALID_INPUT_PARAMETER, 0, "RTP DSCP value [%u] is invalid.", rtp_dscp);
    return false;
  }
  if (rtcp_dscp >= 64) {
    MAVO_FAIL(error, MAVO_INVALID_INPUT_PARAMETER, 0, "RTCP DSCP value [%u] is invalid.", rtcp_dscp);
    return false;
  }
  bool ok = rtpConnection_->setDSCPMarking(rtp_dscp) && rtcpConnection_->setDSCPMarking(rtcp_dscp);
  MAVO_RETURN_TRACE(ok ? 4 : 2, ok, "set DSCP marking");
  return ok;
}

}  // namespace rtp
}  // namespace media
}  // namespace NUV
