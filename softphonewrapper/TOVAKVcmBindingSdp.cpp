// The media binding's share of the session descriptions: the attributes this side writes for
// video and BFCP lines (H.264 fmtp, b= lines, imageattr, content and label, floor control), what
// it reads back from the peer's (a NegotiatedH264Attrs record, the BFCP role and identifiers),
// the codec masks and H.264 capabilities the stack offers from, and the hooks that do nothing
// on this platform.
//
// The local description is written through the call-control SDP wrappers, which write the
// pair's local description and read its remote one.

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "callcontrol/src/callcontrol/enums/ccapi_names.h"
#include "callcontrol/src/common/thread/Timeout.h"
#include "callcontrol/src/utilities/Arithmetic.h"
#include "media/src/bfcp/BfcpCallInfo.h"
#include "media/src/bfcp/BfcpManager.h"
#include "media/src/media/contract/AudioTermination.h"
#include "media/src/media/contract/H264.h"
#include "media/src/media/contract/H264VideoParameters.h"
#include "media/src/media/contract/MediaBindingHelper.h"
#include "media/src/media/contract/MediaProvider.h"
#include "media/src/media/contract/VideoTermination.h"
#include "sipstack/sdp/ccsdp.h"
#include "softphonewrapper/NegotiatedH264Attrs.h"
#include "softphonewrapper/TOVAKLog.h"
#include "softphonewrapper/TOVAKVcmBinding.h"

namespace nuv {
namespace ecc {
namespace softphone {

namespace {

constexpr int kGuardMs = 3000;
// These two values are the stack's codec codes that isH264 and the mode checks test. The number
// written into the description is the separate payload_number argument, so the two may differ.
constexpr uint32_t kH264Mode0 = 97;   // RTP_H264_P0
constexpr uint32_t kH264Mode1 = 126;  // RTP_H264_P1
// Floor number for a call this side registers itself. checkBfcpRole replaces it with the peer's
// value when this side turns out to be the client.
constexpr uint16_t kBfcpFloorId = 2;
constexpr uint16_t kMainLabel = 11;
// Ties two media lines together: the presentation video line carries this label and the BFCP
// line's floor names it as its stream. Both uses must keep the same value, or the floor would
// point at a stream that does not exist in the description.
constexpr uint16_t kPresentationLabel = 12;

// The placeholder the stack keeps for an accepted BFCP line; it only stores and frees it.
struct BfcpAttrsPlaceholder {
  // A four-byte member puts the placeholder at offset 4, right behind the tag, the same place
  // attrs has in H264Record. vcmFreeMediaPtr depends on that equality.
  uint32_t unused = 0;
};

// Every record handed to the stack starts with a tag so vcmFreeMediaPtr frees the right kind.
enum class RecordKind : uint32_t { H264 = 0x48323634u, Bfcp = 0x42464350u };
// The stack is given the address of attrs, not of the record, so the pointer must come back
// through vcmFreeMediaPtr and cannot be deleted directly. A new field before attrs, or a stricter
// alignment of it, shifts the offset and stops the build at the static_assert there.
struct H264Record {
  RecordKind kind = RecordKind::H264;
  NegotiatedH264Attrs attrs{};
};
struct BfcpRecord {
  RecordKind kind = RecordKind::Bfcp;
  BfcpAttrsPlaceholder placeholder;
};

// True for both packetization modes. Callers that care which one it is compare with kH264Mode1
// afterwards.
bool isH264(uint32_t codec) { return codec == kH264Mode0 || codec == kH264Mode1; }

/// The bit of a codec type in the stack's masks.
int codecBit(MediaCodec::MediaCodecType codec, bool video) {
  // H.264 is the one video codec with a bit, so a video mask is either 0x80 or 0. The audio values
  // below leave 0x80 unused, which keeps the two sets of bits apart.
  if (video) return codec == MediaCodec::H264 ? 0x80 : 0;
  switch (codec) {
    case MediaCodec::G711: return 0x1;
    case MediaCodec::G729A: return 0x2;
    case MediaCodec::G729B: return 0x4;
    case MediaCodec::LINEAR: return 0x8;
    case MediaCodec::G722: return 0x10;
    case MediaCodec::iLBC: return 0x20;
    case MediaCodec::iSAC: return 0x40;
    case MediaCodec::G7221_24: return 0x100;
    case MediaCodec::G7221_32: return 0x200;
    // A codec the stack has no bit for adds nothing to the mask, so the media side may list more
    // codecs than the stack can express without disturbing the result.
    default: return 0;
  }
}

std::string maskText(int mask) {
  // Sixteen bytes are enough for any int: "0x", at most eight hex digits and the terminator make
  // eleven. A mask of 0x11 is printed as 0x0011.
  char text[16];
  snprintf(text, sizeof(text), "0x%04x", static_cast<unsigned>(mask));
  return text;
}

}  // namespace

/// The most this side can receive of a stream type, within the configured receive limit.
static std::shared_ptr<H264VideoParameters> limitedRx(MediaConfiguration& config, VideoTermination* video,
                                                      VideoStreamTypeEnum::VideoStreamType type) {
  // Null comes back only when the termination reports no capabilities for this stream type. When
  // the configuration yields no limited set, the termination's own maximum stands, so callers
  // treat null as "cannot receive this stream" and not as "no limit set".
  std::shared_ptr<H264VideoParameters> max = video->getRxMaxH264Capabilities(type);
  if (!max) return nullptr;
  std::shared_ptr<H264VideoParameters> limited = config.getLimitedH264Codec(true, type, *max);
  return limited ? limited : max;
}

// Chooses by codec first and capability second. H.264 goes to populateH264 whatever the
// capability; any other codec gets content and label on a presentation line, or the floor
// attributes on a BFCP line. Every other combination writes nothing. is_offer and
// media_interface_type are only logged, and the enabled capabilities are ignored.
void TOVAKVcmBinding::vcmPopulateAttribs(vcm_media_cap_name_t mcap_id, void* sdp_pair, int level, uint32_t codec,
                                         uint16_t payload_number, uint8_t is_offer, int media_interface_type,
                                         uint32_t call_handle, const unsigned char*) {
  SP_LOG(vcmApiLog(), NUVLogLevel_Debug,
         "mcap_id=" << mcapid_getname(mcap_id) << ", level=" << level << ", media_type=" << codec
                    << ", payload_number=" << payload_number << ", isOffer=" << int(is_offer)
                    << ", media_interface_type=" << media_interface_type << ", call_handle=" << call_handle);
  Timeout guard("vcmPopulateAttribs", kGuardMs);
  MediaBindingHelper* helper = getMediaBindingHelper();
  // The helper identifies a call by an opaque pointer, so the 32-bit handle is widened through
  // uintptr_t before the cast. Without a helper the bandwidth is -1, which populateH264 passes on
  // as unset.
  const int rxBandwidth =
      helper ? static_cast<int>(helper->getMediaBindingRxBandwidth(reinterpret_cast<void*>(static_cast<uintptr_t>(call_handle))))
             : -1;
  if (isH264(codec)) {
    populateH264(mcap_id, sdp_pair, level, codec, payload_number, call_handle, rxBandwidth);
    return;
  }
  const uint16_t lvl = static_cast<uint16_t>(level);
  if (mcap_id == VCM_VIDEO_PRESENTATION) {
    uint16_t inst = 0;
    // The test for an existing content attribute covers the label too, because the two are written
    // as a pair. The chain stops at the first failure, so a label is set only after the content
    // type went in. Each add stores its instance number in inst, and the setter after it must use
    // that number before the next add overwrites it.
    if (!ccsdpIsAttrAdded(sdp_pair, lvl, 0, 1, SDP_ATTR_CONTENT) &&
        ccsdpAddNewAttr(sdp_pair, lvl, 0, SDP_ATTR_CONTENT, &inst) == SDP_SUCCESS &&
        ccsdpAttrAddContentType(sdp_pair, lvl, 0, inst, SDP_CONTENT_TYPE_SLIDES) == SDP_SUCCESS &&
        ccsdpAddNewAttr(sdp_pair, lvl, 0, SDP_ATTR_LABEL, &inst) == SDP_SUCCESS) {
      ccsdpAttrSetLabelValueNumeric(sdp_pair, lvl, 0, inst, kPresentationLabel);
    }
  } else if (mcap_id == VCM_APPLICATION_BFCP) {
    populateBfcp(sdp_pair, level, call_handle);
  }
}

// Runs once per H.264 payload, so one media line can pass through here twice, for mode 0 and mode
// 1. The fmtp attribute belongs to the payload and is added on each pass; content and label belong
// to the line and are added once. All checks up to the packetization mode come before the first
// write, so a refused payload leaves the description untouched.
void TOVAKVcmBinding::populateH264(vcm_media_cap_name_t mcap_id, void* sdp_pair, int level, uint32_t codec,
                                   uint16_t payload_number, uint32_t, int rxBandwidth) {
  const uint16_t lvl = static_cast<uint16_t>(level);
  if (!isInWhitelist(MediaCodec::H264)) {
    SP_LOG(vcmLog(), NUVLogLevel_Info, "H264 is not in the codec whitelist");
    return;
  }
  MediaProvider* provider = getMediaProvider();
  VideoTermination* video = provider ? provider->getVideoTermination() : nullptr;
  if (video == nullptr) return;
  // Only main video and presentation have receive capabilities to describe. With any other
  // capability the method ends here, before a write.
  VideoStreamTypeEnum::VideoStreamType type;
  if (mcap_id == VCM_VIDEO_1) {
    type = VideoStreamTypeEnum::Video;
  } else if (mcap_id == VCM_VIDEO_PRESENTATION) {
    type = VideoStreamTypeEnum::Presentation;
  } else {
    return;
  }
  // The limits are taken per stream type, so main video and presentation can announce different
  // levels and frame sizes in the same description.
  std::shared_ptr<H264VideoParameters> limited = limitedRx(*this, video, type);
  if (!limited) return;
  // The stack decides what to offer from the highest mode over both stream types
  // (vcmGetVideoMaxSupportedPacketizationMode). A mode 1 payload can therefore arrive for a stream
  // type whose own limit is mode 0, and it is dropped here.
  if (limited->getPacketizationMode() < 1 && codec == kH264Mode1) {
    SP_LOG(vcmLog(), NUVLogLevel_Error, "Unsupported packetization-mode: 1");
    return;
  }
  SP_LOG(vcmLog(), NUVLogLevel_Info, "Signaling Bandwidth: " << rxBandwidth << "bps");
  uint16_t inst = 0;
  // AS counts in kbit/s, so the helper's bit/s are divided and the remainder is lost: 1,999,999
  // becomes 1999. The unset value is handled apart because -1 / 1000 is 0 in integer arithmetic,
  // which would announce a bandwidth of nothing.
  if (ccsdpAddNewBandwidthLine(sdp_pair, SDP_SESSION_LEVEL, SDP_BW_MODIFIER_AS, &inst) == SDP_SUCCESS)
    ccsdpSetBandwidth(sdp_pair, SDP_SESSION_LEVEL, inst, SDP_BW_MODIFIER_AS, rxBandwidth == -1 ? -1 : rxBandwidth / 1000);
  // TIAS counts in bit/s, so the same number goes in undivided. This line sits on the media level,
  // the AS line above on the session level.
  if (ccsdpAddNewBandwidthLine(sdp_pair, lvl, SDP_BW_MODIFIER_TIAS, &inst) == SDP_SUCCESS)
    ccsdpSetBandwidth(sdp_pair, lvl, inst, SDP_BW_MODIFIER_TIAS, rxBandwidth);

  // If the fmtp attribute cannot be added, the rest is skipped, including imageattr, content and
  // label, while bandwidth lines already added stay in the description.
  if (ccsdpAddNewAttr(sdp_pair, lvl, 0, SDP_ATTR_FMTP, &inst) != SDP_SUCCESS) return;
  ccsdpAttrSetFmtpPayloadType(sdp_pair, lvl, 0, inst, payload_number);
  ccsdpAttrSetFmtpPackMode(sdp_pair, lvl, 0, inst, codec == kH264Mode1 ? 1 : 0);
  ccsdpAttrSetFmtpLevelAsymmetryAllowed(sdp_pair, lvl, 0, inst, 1);
  // The recommended NAL unit size is written only for mode 1 and only when the limit has one; zero
  // or less leaves the parameter out.
  if (codec == kH264Mode1 && limited->getMaxRcmdNaluSize() > 0)
    ccsdpAttrSetFmtpMaxRcmdNaluSize(sdp_pair, lvl, 0, inst, static_cast<uint32_t>(limited->getMaxRcmdNaluSize()));
  // profile-level-id is three bytes in hex with the level in the last one, so adding the level
  // fills the low byte of the constant. Level value 31 (0x1F) gives 42E01F. The sum works as a
  // combination only while the level stays below 256.
  char profile[16];
  snprintf(profile, sizeof(profile), "%X", static_cast<unsigned>(limited->getLevel()) + 0x42E000u);
  ccsdpAttrSetFmtpProfileLevelId(sdp_pair, lvl, 0, inst, profile);
  const uint32_t effectiveFs = limited->getMaxFsUnnormalisedValue();
  // The table row may be missing for an unknown level. A main video stream is then sent with its
  // plain frame size; a presentation is raised by one either way. With a level maximum of 3600, a
  // video limit of 3600 is sent as 3601, while a limit of 1620 stays 1620.
  const std::optional<H264::Level> row = H264::Level::get(limited->getLevel());
  // One above the level's own MaxFS tells a far end on the same media engine who we are.
  const bool bump = type == VideoStreamTypeEnum::Presentation || (row && effectiveFs == row->maxFs);
  ccsdpAttrSetFmtpMaxFs(sdp_pair, lvl, 0, inst, bump ? effectiveFs + 1 : effectiveFs);
  ccsdpAttrSetFmtpMaxMbps(sdp_pair, lvl, 0, inst, limited->getMaxMbps());
  ccsdpAttrSetFmtpMaxBr(sdp_pair, lvl, 0, inst, limited->getMaxBr());

  if (type == VideoStreamTypeEnum::Video) {
    if (ccsdpAddNewAttr(sdp_pair, lvl, 0, SDP_ATTR_IMAGEATTR, &inst) != SDP_SUCCESS) return;
    // The image size range is derived from the preferred aspect ratio: the smallest pair first,
    // then that pair scaled up to the pixel budget, so both ends share the same proportions.
    const std::pair<unsigned, unsigned> aspect = getPreferredAspectRatio();
    const arithmetic::Pair smallest = arithmetic::lcm_ratio(aspect.first, aspect.second, 16, 2);
    // The frame size counts macroblocks of 16 by 16 pixels, hence the factor 256: 3600 macroblocks
    // are 921,600 pixels, the area of 1280x720. The unraised effectiveFs is used here, so the
    // extra one in max-fs does not enlarge the picture range.
    const arithmetic::Pair largest = arithmetic::scale_to_fit(smallest, effectiveFs * 256);
    sdp_image_attribute_t image{};
    image.payload_type = payload_number;
    // No send sizes are given; the attribute describes only what this side wants to receive, as a
    // single set.
    image.send.count = 0;
    image.recv.count = 1;
    sdp_image_attribute_set_t& set = image.recv.sets[0];
    set.x.kind = SDP_IMAGE_ATTR_STEP_RANGE;
    set.x.min = static_cast<uint16_t>(smallest.first);
    set.x.step = 1;
    set.x.max = static_cast<uint16_t>(largest.first);
    set.y.kind = SDP_IMAGE_ATTR_STEP_RANGE;
    set.y.min = static_cast<uint16_t>(smallest.second);
    set.y.step = 1;
    set.y.max = static_cast<uint16_t>(largest.second);
    set.par.kind = SDP_IMAGE_ATTR_NUMBER;
    // The ratio as an integer in ten-thousandths, rounded up by adding the divisor less one: 16:9
    // gives (160000 + 8) / 9 = 17778. The second part must not be zero, and the result fits 16
    // bits only for ratios up to about 6.55.
    set.par.min = static_cast<uint16_t>((aspect.first * 10000u + aspect.second - 1) / aspect.second);
    set.q = 100;
    ccsdpSetImageAttribute(sdp_pair, lvl, 0, inst, image);
    if (!ccsdpIsAttrAdded(sdp_pair, lvl, 0, 1, SDP_ATTR_CONTENT) &&
        ccsdpAddNewAttr(sdp_pair, lvl, 0, SDP_ATTR_CONTENT, &inst) == SDP_SUCCESS &&
        ccsdpAttrAddContentType(sdp_pair, lvl, 0, inst, SDP_CONTENT_TYPE_MAIN) == SDP_SUCCESS &&
        ccsdpAddNewAttr(sdp_pair, lvl, 0, SDP_ATTR_LABEL, &inst) == SDP_SUCCESS) {
      ccsdpAttrSetLabelValueNumeric(sdp_pair, lvl, 0, inst, kMainLabel);
    }
  } else if (!ccsdpIsAttrAdded(sdp_pair, lvl, 0, 1, SDP_ATTR_CONTENT) &&
             ccsdpAddNewAttr(sdp_pair, lvl, 0, SDP_ATTR_CONTENT, &inst) == SDP_SUCCESS &&
             ccsdpAttrAddContentType(sdp_pair, lvl, 0, inst, SDP_CONTENT_TYPE_SLIDES) == SDP_SUCCESS &&
             ccsdpAddNewAttr(sdp_pair, lvl, 0, SDP_ATTR_LABEL, &inst) == SDP_SUCCESS) {
    ccsdpAttrSetLabelValueNumeric(sdp_pair, lvl, 0, inst, kPresentationLabel);
  }
}

// Writes the floor-control attributes and makes sure the manager knows the call. checkBfcpRole and
// the presentation branch of vcmCheckAttribs refuse a call without that record, so the BFCP line
// has to be populated before the peer's answer is checked.
void TOVAKVcmBinding::populateBfcp(void* sdp_pair, int level, uint32_t call_handle) {
  const uint16_t lvl = static_cast<uint16_t>(level);
  if (!bindingBfcpManager) {
    SP_LOG(vcmLog(), NUVLogLevel_Error, "Internal error in VcmTOVAKBinding, BfcpManager is NULL");
    return;
  }
  uint16_t inst = 0;
  if (ccsdpAddNewAttr(sdp_pair, lvl, 0, SDP_ATTR_FLOORCTRL, &inst) != SDP_SUCCESS) return;
  BfcpCallInfo info;
  // A call already known keeps its conference, floor and user numbers, so a repeated description
  // within the call shows the peer the same identifiers. Only an unknown call gets new ones.
  const bool known = bindingBfcpManager->getBfcpCallInfo(call_handle, info);
  if (!known) {
    // Starts from a fresh record, so nothing a failed lookup may have left in info reaches the new
    // call.
    info = BfcpCallInfo();
    info.confId = BfcpManager::generateConfId();
    info.floorId = kBfcpFloorId;
    info.userId = BfcpManager::generateUserId();
    info.callHandle = call_handle;
  }
  // Offers both roles; the peer's choice is read in checkBfcpRole. It must come before the next
  // add, which reuses inst for another attribute.
  ccsdpAttrAddFloorctrlRole(sdp_pair, lvl, 0, inst, SDP_FLOORCTRL_ROLE_C_S);
  bool complete = false;
  // One chain, in which each step needs the instance number from the add before it. The first
  // failure ends it and leaves complete false; what was written up to there stays in the
  // description.
  if (ccsdpAddNewAttr(sdp_pair, lvl, 0, SDP_ATTR_CONFID, &inst) == SDP_SUCCESS &&
      ccsdpAttrSetConfid(sdp_pair, lvl, 0, inst, info.confId) == SDP_SUCCESS &&
      ccsdpAddNewAttr(sdp_pair, lvl, 0, SDP_ATTR_FLOORID, &inst) == SDP_SUCCESS &&
      ccsdpAttrSetFlooridValue(sdp_pair, lvl, 0, inst, info.floorId) == SDP_SUCCESS &&
      ccsdpAttrSetFlooridAssocMediaStream(sdp_pair, lvl, 0, inst, true) == SDP_SUCCESS &&
      ccsdpAttrAddFlooridMediaStream(sdp_pair, lvl, 0, inst, kPresentationLabel) == SDP_SUCCESS &&
      ccsdpAddNewAttr(sdp_pair, lvl, 0, SDP_ATTR_USERID, &inst) == SDP_SUCCESS &&
      ccsdpAttrSetUserid(sdp_pair, lvl, 0, inst, info.userId) == SDP_SUCCESS &&
      ccsdpAddNewAttr(sdp_pair, lvl, 0, SDP_ATTR_SETUP, &inst) == SDP_SUCCESS &&
      ccsdpAttrSetSetupRole(sdp_pair, lvl, 0, inst, SDP_SETUP_ROLE_ACTPASS) == SDP_SUCCESS &&
      ccsdpAddNewAttr(sdp_pair, lvl, 0, SDP_ATTR_CONNECTION, &inst) == SDP_SUCCESS &&
      ccsdpAttrSetConnectionType(sdp_pair, lvl, 0, inst, SDP_CONNECTION_TYPE_NEW) == SDP_SUCCESS) {
    complete = true;
  }
  // The call is registered only after its whole attribute set was written, so the manager never
  // holds identifiers from a description that broke off halfway. A known call is not added a
  // second time.
  if (complete && !known && !bindingBfcpManager->addBfcpCall(info)) {
    SP_LOG(vcmLog(), NUVLogLevel_Error, "Failed to add Bfcp Call with handle " << call_handle << " to BfcpManager");
  }
}

// Returns 1 when the peer's line is acceptable and 0 when it is not. On 1 the stack may receive a
// record that it later returns through vcmFreeMediaPtr.
uint8_t TOVAKVcmBinding::vcmCheckAttribs(vcm_media_cap_name_t mcap_id, uint32_t codec, void* sdp_pair, int level,
                                         int position, void** media_attrs, int media_interface_type,
                                         uint32_t call_handle) {
  // Cleared before anything can return, so no path leaves an old pointer behind. Acceptance does
  // not promise a record: two outcomes of checkBfcpRole return 1 with the pointer still null.
  if (media_attrs != nullptr) *media_attrs = nullptr;
  SP_LOG(vcmApiLog(), NUVLogLevel_Debug,
         "mcap_id=" << mcapid_getname(mcap_id) << ", media_type=" << codec << ", level=" << level
                    << ", num_inst=" << position << ", media_interface_type=" << media_interface_type
                    << ", call_handle=" << call_handle);
  Timeout guard("vcmCheckAttribs", kGuardMs);
  const uint16_t lvl = static_cast<uint16_t>(level);
  if (mcap_id == VCM_APPLICATION_BFCP) return checkBfcpRole(sdp_pair, level, call_handle, media_attrs);
  if (mcap_id == VCM_VIDEO_PRESENTATION || mcap_id == VCM_VIDEO_1) {
    const bool presentation = mcap_id == VCM_VIDEO_PRESENTATION;
    // Content types and label are read for the log only and do not influence the answer. The SDP
    // accessors count from 1, hence the loop bounds.
    const uint16_t types = ccsdpAttrGetContentNumContentType(sdp_pair, lvl, 0, 1);
    for (uint16_t i = 1; i <= types; ++i) {
      const int type = static_cast<int>(ccsdpAttrGetContentType(sdp_pair, lvl, 0, 1, i));
      SP_LOG(vcmLog(), NUVLogLevel_Info,
             (presentation ? "vcmBFCPHandlePresentationContentType(" : "vcmBFCPHandleVideoContentType(") << type << ")");
    }
    const unsigned label = ccsdpAttrGetLabelValueNumeric(sdp_pair, lvl, 0, 1);
    SP_LOG(vcmLog(), NUVLogLevel_Info,
           (presentation ? "vcmBFCPHandlePresentationLabel(" : "vcmBFCPHandleVideoLabel(") << label << ")");
    if (presentation) {
      if (!bindingBfcpManager) {
        SP_LOG(vcmLog(), NUVLogLevel_Error, "Internal error in VcmTOVAKBinding, BfcpManager is NULL.");
        return 0;
      }
      BfcpCallInfo info;
      // A presentation depends on floor control, so the line is refused when the manager has no
      // record of this call, even if its H.264 parameters would fit.
      if (!bindingBfcpManager->getBfcpCallInfo(call_handle, info)) {
        SP_LOG(vcmLog(), NUVLogLevel_Error, "No BfcpCallInfo for call " << call_handle);
        return 0;
      }
      bindingBfcpManager->setPresentationMlineValid(call_handle, true);
    }
  }
  return checkH264(codec, sdp_pair, level, position, media_attrs);
}

// Copies the peer's fmtp and bandwidth values into a new record. position selects the fmtp
// instance, whereas the bandwidth is read from the line's first entry. The record is owned here
// until it is handed over, so each refusal after the allocation has to delete it.
uint8_t TOVAKVcmBinding::checkH264(uint32_t codec, void* sdp_pair, int level, int position, void** media_attrs) {
  if (!isH264(codec)) return 0;
  H264Record* record = new (std::nothrow) H264Record();
  if (record == nullptr) {
    SP_LOG(vcmLog(), NUVLogLevel_Debug, "malloc Failed for rcap");
    return 0;
  }
  NegotiatedH264Attrs& rcap = record->attrs;
  const uint16_t lvl = static_cast<uint16_t>(level);
  const uint16_t inst = static_cast<uint16_t>(position);
  if (const char* sprop = ccsdpAttrGetFmtpParamSets(sdp_pair, lvl, 0, inst)) rcap.setSprop(sprop);
  uint16_t small = 0;
  uint32_t value = 0;
  // From here on a parameter the peer left out keeps the record's initial value, because each
  // field is assigned only when its accessor succeeds. small and value are reused and hold a
  // meaningful number only right after a success.
  if (ccsdpAttrGetFmtpPackMode(sdp_pair, lvl, 0, inst, &small) == SDP_SUCCESS) rcap.pack_mode = small;
  if (const char* profile = ccsdpAttrGetFmtpProfileLevelId(sdp_pair, lvl, 0, inst)) {
    // The parameter is hex text without a prefix, so base 16 is given explicitly: "42E01F" becomes
    // 4382751. Text that does not start with a hex number yields 0.
    rcap.profile_level_id = static_cast<int32_t>(strtol(profile, nullptr, 16));
  }
  if (ccsdpAttrGetFmtpMaxMbps(sdp_pair, lvl, 0, inst, &value) == SDP_SUCCESS) rcap.max_mbps = static_cast<int32_t>(value);
  if (ccsdpAttrGetFmtpMaxFs(sdp_pair, lvl, 0, inst, &value) == SDP_SUCCESS) rcap.max_fs = static_cast<int32_t>(value);
  if (ccsdpAttrGetFmtpMaxCpb(sdp_pair, lvl, 0, inst, &value) == SDP_SUCCESS) rcap.max_cpb = static_cast<int32_t>(value);
  if (ccsdpAttrGetFmtpMaxDpb(sdp_pair, lvl, 0, inst, &value) == SDP_SUCCESS) rcap.max_dpb = static_cast<int32_t>(value);
  if (ccsdpAttrGetFmtpMaxBr(sdp_pair, lvl, 0, inst, &value) == SDP_SUCCESS) rcap.max_br = static_cast<int32_t>(value);
  if (ccsdpAttrGetFmtpMaxRcmdNaluSize(sdp_pair, lvl, 0, inst, &value) == SDP_SUCCESS)
    rcap.max_rcmd_nalu_size = static_cast<int32_t>(value);
  if (ccsdpAttrGetFmtpLevelAsymmetryAllowed(sdp_pair, lvl, 0, inst, &small) == SDP_SUCCESS)
    rcap.level_asymmetry_allowed = small == 1;
  // -2: no such line.
  const int32_t sessionBw = ccsdpGetBandwidthValue(sdp_pair, SDP_SESSION_LEVEL, 1);
  rcap.session_bw_modifier = static_cast<sdp_bw_modifier_e>(ccsdpGetBandwidthModifier(sdp_pair, SDP_SESSION_LEVEL, 1));
  rcap.session_bw = sessionBw == -2 ? 0 : sessionBw;
  // The bandwidth line belongs to the media line, not to one of its payloads: its first one. A
  // peer that gives its video line no bandwidth takes no video from us; any other value caps
  // what we send. No line at all is no cap, recorded as 0 with no modifier.
  const int32_t bw = ccsdpGetBandwidthValue(sdp_pair, lvl, 1);
  if (bw == 0) {
    SP_LOG(vcmLog(), NUVLogLevel_Info, "Payload " << codec << " not acceptable: the peer's media bandwidth is 0");
    delete record;
    return 0;
  }
  if (bw < 0) {
    rcap.bw_modifier = SDP_BW_MODIFIER_UNSUPPORTED;
    rcap.bw = 0;
  } else {
    rcap.bw_modifier = static_cast<sdp_bw_modifier_e>(ccsdpGetBandwidthModifier(sdp_pair, lvl, 1));
    // The number is stored in the unit of its modifier and not converted, so a reader has to look
    // at bw_modifier as well: 512 under AS and 512000 under TIAS mean the same rate.
    rcap.bw = bw;
  }
  char text[512];
  // snprintf cuts the text at the buffer's end, so a long sprop can shorten the log entry but
  // leaves the record complete.
  snprintf(text, sizeof(text),
           "Negotiated media attrs\nsprop=%s\npack_mode=%d\nprofile_level_id=%X\nmbps=%d\nmax_fs=%d\nmax_cpb=%d\n"
           "max_dpb=%d\nmax_rcmd_nalu_size=%d\nbr=%d bw=%d level_asymmetry_allowed=%d\n",
           rcap.sprop, rcap.pack_mode, static_cast<unsigned>(rcap.profile_level_id), rcap.max_mbps, rcap.max_fs,
           rcap.max_cpb, rcap.max_dpb, rcap.max_rcmd_nalu_size, rcap.max_br, rcap.bw,
           rcap.level_asymmetry_allowed ? 1 : 0);
  SP_LOG(vcmLog(), NUVLogLevel_Info, text);
  if (media_attrs != nullptr) {
    *media_attrs = &record->attrs;
  } else {
    // A caller that passes no place for the record only wants the verdict, so the record is
    // dropped and the answer is still 1.
    delete record;
  }
  return 1;
}

// Turns the peer's floor-control role into this side's: a peer that is client only makes this side
// the server, and the reverse. The decision is stored in the manager, together with the peer's
// identifiers where this side is the client.
uint8_t TOVAKVcmBinding::checkBfcpRole(void* sdp_pair, int level, uint32_t call_handle, void** media_attrs) {
  const uint16_t lvl = static_cast<uint16_t>(level);
  if (!bindingBfcpManager) {
    SP_LOG(vcmLog(), NUVLogLevel_Error, "Internal error in VcmTOVAKBinding, BfcpManager is NULL.");
    return 0;
  }
  BfcpCallInfo info;
  if (!bindingBfcpManager->getBfcpCallInfo(call_handle, info)) {
    SP_LOG(vcmLog(), NUVLogLevel_Error, "No BfcpCallInfo for call " << call_handle);
    return 0;
  }
  const uint16_t roles = ccsdpAttrGetFloorctrlNumFloorctrlRole(sdp_pair, lvl, 0, 1);
  bool server = false;
  // Without a role there is nothing to decide; the line is accepted, the manager's state stays as
  // it is and no record is produced.
  if (roles == 0) {
    SP_LOG(vcmLog(), NUVLogLevel_Warning,
           "No BFCP roles negotiated by ORVEX: " << roles << ", vcmCheckAttribs() has been called erroneously");
    return 1;
  }
  const uint32_t first = ccsdpAttrGetFloorctrlRole(sdp_pair, lvl, 0, 1, 1);
  if (roles == 1) {
    if (first == SDP_FLOORCTRL_ROLE_C_ONLY) {
      SP_LOG(vcmLog(), NUVLogLevel_Debug, "Bfcp Role is Server");
      server = true;
    } else if (first == SDP_FLOORCTRL_ROLE_S_ONLY) {
      SP_LOG(vcmLog(), NUVLogLevel_Debug, "Bfcp Role is Client");
      server = false;
    } else if (first == SDP_FLOORCTRL_ROLE_C_S) {
      SP_LOG(vcmLog(), NUVLogLevel_Debug, "SIP reINVITE on existing call");
      return 1;
    } else {
      SP_LOG(vcmLog(), NUVLogLevel_Error, "Invalid BFCP role negotiated by ORVEX: " << first);
      return 0;
    }
  } else if (roles == 2) {
    SP_LOG(vcmLog(), NUVLogLevel_Error, "UNEXPECTED BFCP SCENARIO");
    // Only the first of the two roles counts. Client only, or both in one, makes this side the
    // server; a leading server role is refused.
    if (first == SDP_FLOORCTRL_ROLE_C_ONLY || first == SDP_FLOORCTRL_ROLE_C_S) {
      SP_LOG(vcmLog(), NUVLogLevel_Debug, "Bfcp Role is Server");
      server = true;
    } else {
      SP_LOG(vcmLog(), NUVLogLevel_Error, "Invalid BFCP role renegotiated by ORVEX: " << first);
      return 0;
    }
  } else {
    SP_LOG(vcmLog(), NUVLogLevel_Error, "Multiple BFCP roles negotiated by ORVEX: " << roles);
    return 0;
  }
  bindingBfcpManager->setBfcpServer(call_handle, server);
  // The contents of info are not used afterwards; the second lookup only confirms that the call
  // still exists once the role has been set.
  if (!bindingBfcpManager->getBfcpCallInfo(call_handle, info)) {
    SP_LOG(vcmLog(), NUVLogLevel_Error, "No BfcpCallInfo for call " << call_handle);
    return 0;
  }
  if (!server) {
    // A client takes the server's identifiers; a server keeps its own.
    bindingBfcpManager->setConfId(call_handle, ccsdpAttrGetConfid(sdp_pair, lvl, 0, 1));
    // These replace the numbers populateBfcp generated for the offer, so later descriptions of the
    // call, which reuse the stored record, carry the server's values.
    bindingBfcpManager->setFloorId(call_handle, ccsdpAttrGetFlooridValue(sdp_pair, lvl, 0, 1));
    bindingBfcpManager->setUserId(call_handle, static_cast<uint16_t>(ccsdpAttrGetUserid(sdp_pair, lvl, 0, 1)));
  }
  // The streams tied to the floor are only logged; a label other than the presentation's does not
  // lead to a refusal.
  if (ccsdpAttrDoesFlooridHaveAssocMediaStream(sdp_pair, lvl, 0, 1)) {
    const uint16_t streams = ccsdpAttrGetFlooridNumAssocMediaStream(sdp_pair, lvl, 0, 1);
    for (uint16_t i = 1; i <= streams; ++i) {
      SP_LOG(vcmLog(), NUVLogLevel_Info,
             "vcmBFCPHandleMediaStream(" << ccsdpAttrGetFlooridMediaStream(sdp_pair, lvl, 0, 1, i) << ")");
    }
  }
  BfcpRecord* record = new (std::nothrow) BfcpRecord();
  if (record == nullptr) return 0;
  if (media_attrs != nullptr) {
    *media_attrs = &record->placeholder;
  } else {
    delete record;
  }
  return 1;
}

void TOVAKVcmBinding::vcmFreeMediaPtr(void* media_attrs) {
  if (media_attrs == nullptr) return;
  // Both records put their tag right before what the stack holds.
  static_assert(offsetof(H264Record, attrs) == offsetof(BfcpRecord, placeholder), "records share their layout");
  // Steps back from the member the stack holds to the start of the record. Only pointers handed
  // out by checkH264 or checkBfcpRole may come in, because the bytes in front of them are read as
  // the tag.
  char* base = static_cast<char*>(media_attrs) - offsetof(H264Record, attrs);
  RecordKind kind;
  // The tag is copied out before the record's type is known, and the delete then uses the matching
  // type. An unknown tag frees nothing.
  memcpy(&kind, base, sizeof(kind));
  if (kind == RecordKind::H264) {
    delete reinterpret_cast<H264Record*>(base);
  } else if (kind == RecordKind::Bfcp) {
    delete reinterpret_cast<BfcpRecord*>(base);
  }
}

int TOVAKVcmBinding::vcmGetPreferredCodecType(const int* candidates, int count, const int* local_list,
                                              int local_count) {
  // With nothing offered there is nothing to read or choose.
  if (candidates == nullptr || count <= 0) return 0;
  if (local_list != nullptr) {
    // The local list is the outer loop, so this side's order of preference decides, not the
    // peer's: with local 9, 0 and candidates 0, 9 the result is 9. An empty or null local list
    // falls through to the peer's first codec.
    for (int i = 0; i < local_count; ++i) {
      for (int j = 0; j < count; ++j) {
        if (candidates[j] == local_list[i]) {
          SP_LOG(vcmLog(), NUVLogLevel_Info, "SDP codec matches preferred codec value " << local_list[i]);
          return local_list[i];
        }
      }
    }
  }
  SP_LOG(vcmLog(), NUVLogLevel_Info,
         "No preferred codec matched. Returning first codec obtained from SDP value = " << candidates[0]);
  return candidates[0];
}

int TOVAKVcmBinding::vcmGetAudioCodecList(int request_type) {
  SP_LOG(vcmApiLog(), NUVLogLevel_Debug, "request_type=" << request_type);
  Timeout guard("vcmGetAudioCodecList", kGuardMs);
  AudioTermination* audio = audioOrLog();
  if (audio == nullptr) return 0;
  int mask = 0;
  // The configuration's filter is applied before the mask is built, so a codec it removes is never
  // offered. G711 and G722 together give 0x1 | 0x10 = 0x11. The request type does not change the
  // result.
  for (MediaCodec::MediaCodecType codec : getFilteredCodecs(audio->getCodecList())) mask |= codecBit(codec, false);
  SP_LOG(vcmLog(), NUVLogLevel_Debug, "codec_mask=" << maskText(mask));
  return mask;
}

int TOVAKVcmBinding::vcmGetVideoCodecList(int request_type) {
  SP_LOG(vcmApiLog(), NUVLogLevel_Debug, "request_type=" << request_type);
  Timeout guard("vcmGetVideoCodecList", kGuardMs);
  VideoTermination* video = videoOrLog();
  // An empty mask stands both for a missing termination and for H.264 being filtered out; the
  // stack cannot tell the two apart by the result.
  if (video == nullptr) return 0;
  int mask = 0;
  for (MediaCodec::MediaCodecType codec : getFilteredCodecs(video->getCodecList())) mask |= codecBit(codec, true);
  SP_LOG(vcmLog(), NUVLogLevel_Debug, "codec_mask=" << maskText(mask));
  return mask;
}

// Returns an H.264 level, not a profile: the higher one of main video and presentation, each
// within its receive limit. It is 0 without a termination or when neither type has capabilities. A
// single stream may be lower, and populateH264 works out its own value.
int TOVAKVcmBinding::vcmGetVideoMaxSupportedProfile(int media_interface_type) {
  SP_LOG(vcmApiLog(), NUVLogLevel_Debug, "media_interface_type=" << media_interface_type);
  MediaProvider* provider = getMediaProvider();
  if (provider == nullptr) {
    SP_LOG(vcmLog(), NUVLogLevel_Error, "getMediaProvider() returned NULL.");
    return 0;
  }
  VideoTermination* video = provider->getVideoTermination();
  if (video == nullptr) {
    SP_LOG(vcmLog(), NUVLogLevel_Error, "mp->getVideoTermination() returned NULL.");
    return 0;
  }
  int level = 0;
  for (auto type : {VideoStreamTypeEnum::Video, VideoStreamTypeEnum::Presentation}) {
    if (std::shared_ptr<H264VideoParameters> limited = limitedRx(*this, video, type))
      level = std::max(level, static_cast<int>(limited->getLevel()));
  }
  SP_LOG(vcmLog(), NUVLogLevel_Debug,
         "VideoMaxSupportedProfile:  " << H264::toString(static_cast<H264::LevelType>(level)));
  return level;
}

int TOVAKVcmBinding::vcmGetVideoMaxSupportedPacketizationMode(int media_interface_type) {
  SP_LOG(vcmApiLog(), NUVLogLevel_Debug, "media_interface_type=" << media_interface_type);
  MediaProvider* provider = getMediaProvider();
  VideoTermination* video = provider ? provider->getVideoTermination() : nullptr;
  if (video == nullptr) {
    SP_LOG(vcmLog(), NUVLogLevel_Error, "VideoTermination is NULL.");
    return 0;
  }
  // Starts at 0, the mode that remains when neither stream type reports capabilities. One stream
  // type with mode 1 is enough to raise the answer.
  int mode = 0;
  for (auto type : {VideoStreamTypeEnum::Video, VideoStreamTypeEnum::Presentation}) {
    if (std::shared_ptr<H264VideoParameters> limited = limitedRx(*this, video, type))
      mode = std::max(mode, limited->getPacketizationMode());
  }
  SP_LOG(vcmLog(), NUVLogLevel_Debug, "MaxSupportedPacketizatonMode= " << mode);
  return mode;
}

uint8_t TOVAKVcmBinding::vcmIsRTCPFeedbackSupported(unsigned char* supported) {
  SP_LOG(vcmLog(), NUVLogLevel_Debug, "in method. To Be Implemented. Returning false");
  // The output is set as well as the result, so a caller that reads either one sees no RTCP
  // feedback support.
  if (supported != nullptr) *supported = 0;
  return 0;
}

uint8_t TOVAKVcmBinding::vcmCheckVideoRtcpCapAttrs(vcm_media_cap_name_t, void*, int, uint16_t, uint32_t) {
  SP_LOG(vcmLog(), NUVLogLevel_Debug, "in method. To Be Implemented. Returning false");
  return 0;
}

void TOVAKVcmBinding::vcmPopulateVideoRtcpCapAttrs(vcm_media_cap_name_t, void*, int, uint16_t) {
  SP_LOG(vcmLog(), NUVLogLevel_Debug, "in method. To Be Implemented. Returning false");
}

uint8_t TOVAKVcmBinding::vcmIsNativeSecureVideoSupported() {
  SP_LOG(vcmLog(), NUVLogLevel_Debug, "vcmIsNativeSecureVideoSupported =returning" << "TRUE");
  return 1;
}

// Neither statistics buffer is written, so a caller has to initialise them itself before reading.
int TOVAKVcmBinding::vcmGetRtpStats(vcm_media_cap_name_t, uint16_t, uint16_t, uint32_t, char*, char*) { return 0; }

// Each request is granted without any bookkeeping, which is why vcmRemoveBandwidth has nothing to
// give back.
boolean TOVAKVcmBinding::vcmAllocateBandwidth(uint32_t, int) { return TRUE; }

void TOVAKVcmBinding::vcmRemoveBandwidth(uint32_t) {}

void TOVAKVcmBinding::vcmActivateWlan(boolean) {}

// Markings passed to this method and the next have no effect; the value for a sent stream arrives
// as the tos argument of vcmTxStart.
void TOVAKVcmBinding::vcmSetRtcpDscp(uint16_t, int) {}

void TOVAKVcmBinding::vcmSetRtpTos(uint16_t, int) {}

// iLBC defines frames of 20 and 30 ms; this side settles on 20 regardless of the call.
int TOVAKVcmBinding::vcmGetILBCMode() { return 20; }

// Not expected to be called, as the error line says. The output pointer is left untouched, and
// vcmGetVideoCapabilityRange behaves the same way.
int TOVAKVcmBinding::vcmGetVideoCapability(int, void*) {
  SP_LOG(vcmLog(), NUVLogLevel_Error, "SHOULD NEVER GET HERE.");
  return 0;
}

int TOVAKVcmBinding::vcmGetVideoCapabilityRange(int, void*) {
  SP_LOG(vcmLog(), NUVLogLevel_Error, "SHOULD NEVER GET HERE.");
  return 0;
}

}  // namespace softphone
}  // namespace ecc
}  // namespace nuv
