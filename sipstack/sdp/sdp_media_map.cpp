// Removing a media level with everything it owns, and mapping an m= payload type to the stack's
// codec code with the help of the level's rtpmap and fmtp attributes.
#include <cstdlib>
#include <cstring>

#include "sipstack/sdp/sdp_private.h"

// Works on a description's media levels, which are counted from 1 along a linked list. Deletion
// unlinks one record and frees what hangs off it, so later levels move down by one and any level
// number or record pointer a caller still holds for them must be looked at again. The payload
// mapping takes a payload type from the level, finds its rtpmap, and uses the matching fmtp where
// the encoding name alone does not settle the codec.
sdp_result_code_e sdp_delete_media_line(sdp_description_t *sdp_p, uint16_t level) {
    if (!sdp_verify_sdp_ptr(sdp_p)) return SDP_INVALID_SDP_PTR;
    if (level == 0 || level > sdp_p->mca_count) {
        return sdp_fail_param(sdp_p);
    }
    // Points at the link rather than the record, so removing the first level needs no special
    // case. For level 3 it steps twice and ends on level 2's next_p.
    sdp_mca_t **pp = &sdp_p->mca_p;
    for (uint16_t i = 1; i < level; ++i) pp = &(*pp)->next_p;
    sdp_mca_t *victim = *pp;
    *pp = victim->next_p;
    sdp_free_attr_list(victim->media_attrs_p);
    sdp_free_bw_list(&victim->bw);
    zpr_free(victim->media_profiles_p);
    zpr_free(victim);
    sdp_p->mca_count--;
    return SDP_SUCCESS;
}

namespace {
// Codes must stay below 256, because the mapping puts them in the low byte under the payload type.
enum {
    CODEC_ILBC = 116, CODEC_L16 = 102, CODEC_ISAC = 124, CODEC_G7221_24K = 105, CODEC_G7221_32K = 104,
    CODEC_H264_P0 = 97, CODEC_H264_HIGH = 100, CODEC_H264_MAIN = 112, CODEC_H264_P1 = 126
};

// The fmtp record of the level for this payload type: fmtp lines pair with rtpmap lines by
// payload type, whatever their order.
const sdp_fmtp_params_t *fmtp_for_payload(sdp_description_t *sdp_p, uint16_t level, uint16_t payload_type) {
    uint16_t count = 0;
    if (sdp_attr_num_instances(sdp_p, level, 0, SDP_ATTR_FMTP, &count) != SDP_SUCCESS) return nullptr;
    for (uint16_t i = 1; i <= count; ++i) {
        sdp_attr_t *a = sdp_find_attr(sdp_p, level, 0, SDP_ATTR_FMTP, i);
        if (a != nullptr && a->attr.fmtp.payload_type == payload_type) return &a->attr.fmtp;
    }
    return nullptr;
}
}  // namespace

// Gives -1 when nothing maps, the bare number for a type outside 96 to 127, and otherwise the type
// times 256 plus the codec code: type 109 with code 100 gives 28004.
int32_t sdp_get_map_media_payload_type(sdp_description_t *sdp_p, uint16_t level, uint16_t payload_num, sdp_payload_ind_e *indicator) {
    if (!sdp_verify_sdp_ptr(sdp_p)) return -1;
    sdp_mca_t *m = sdp_find_media_level(sdp_p, level);
    if (m == nullptr || payload_num == 0 || payload_num > m->num_payloads) return -1;
    if (indicator) *indicator = (sdp_payload_ind_e)m->payload_indicator[payload_num - 1];
    uint16_t pt = m->payload_type[payload_num - 1];
    if (pt < 96 || pt > 127) return pt;
    uint16_t rtpmaps = 0;
    if (sdp_attr_num_instances(sdp_p, level, 0, SDP_ATTR_RTPMAP, &rtpmaps) != SDP_SUCCESS) return -1;
    for (uint16_t i = 1; i <= rtpmaps; ++i) {
        sdp_attr_t *r = sdp_find_attr(sdp_p, level, 0, SDP_ATTR_RTPMAP, i);
        if (r == nullptr || r->attr.transport_map.payload_num != pt) continue;
        const char *enc = r->attr.transport_map.encname;
        if (enc[0] == '\0') continue;
        const sdp_fmtp_params_t *f = fmtp_for_payload(sdp_p, level, pt);
        int code = -1;
        if (sdp_streq_nocase(enc, "iLBC")) {
            code = CODEC_ILBC;
        } else if (sdp_streq_nocase(enc, "L16")) {
            code = CODEC_L16;
        } else if (sdp_streq_nocase(enc, "ISAC")) {
            code = CODEC_ISAC;
        } else if (sdp_streq_nocase(enc, "G7221")) {
            // The code depends on the bitrate, so without an fmtp, or at another rate, it stays
            // -1.
            uint32_t bitrate = f ? f->bitrate : (uint32_t)SDP_INVALID_VALUE;
            if (bitrate == 24000) code = CODEC_G7221_24K;
            else if (bitrate == 32000) code = CODEC_G7221_32K;
        } else if (sdp_streq_nocase(enc, "H264")) {
            // An fmtp without packetization-mode means mode 0 (RFC 6184); so does no fmtp.
            uint16_t mode = (f == nullptr || f->packetization_mode > 2) ? 0 : f->packetization_mode;
            if (mode == 0) {
                code = CODEC_H264_P0;
            } else if (mode == 1) {
                // The first of the three hex bytes is the profile: 64001F gives 0x64, hence
                // CODEC_H264_HIGH. A missing id reads as 0 and ends at CODEC_H264_P1.
                unsigned long plid = (f && f->profile_level_id[0]) ? strtoul(f->profile_level_id, nullptr, 16) : 0;
                unsigned profile_idc = (unsigned)((plid >> 16) & 0xFF);
                code = profile_idc == 0x64 ? CODEC_H264_HIGH : profile_idc == 0x4D ? CODEC_H264_MAIN : CODEC_H264_P1;
            }
        }
        // A name or mode without a code does not end the search; a later rtpmap for the same type
        // may still match.
        if (code >= 0) return (int32_t)pt * 256 + code;
    }
    return -1;
}
