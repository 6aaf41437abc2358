// SDP glue of the SIP layer.

#include "sipstack/sipstack/ccsip_sdp.h"

#include <cstring>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"

// Owns the one SDP configuration of the SIP layer and the life of the description pairs built on
// it. sip_sdp_init has to succeed first, because sipsdp_create returns null while there is no
// configuration. Outgoing text is built from a pair's src_sdp, and received text is parsed into
// its dest_sdp. The functions that free a pair take the address of the caller's pointer and null
// it once the pair is gone, so a second call does nothing.
sdp_config_t* ccsip_sdp_config = nullptr;

namespace {

// The member is nulled even when the library reports an error, so a description is handed to
// sdp_free_description at most once. The error is only logged.
void free_member(sdp_description_t** member, const char* which) {
  if (!*member) return;
  sdp_result_code_e result = sdp_free_description(*member);
  if (result != SDP_SUCCESS) err_msg("SIP : %s : %d while freeing %s\n", "sipsdp_src_dest_free", result, which);
  *member = nullptr;
}

}  // namespace

int sip_sdp_init() {
  ccsip_sdp_config = sdp_init_config();
  if (!ccsip_sdp_config) {
    err_msg("sdp_init_config() failure");
    return 0;
  }
  // Relies on the media enum counting up from 0, so that every value below SDP_MAX_MEDIA_TYPES is
  // switched on.
  for (int media = 0; media < SDP_MAX_MEDIA_TYPES; ++media) {
    sdp_media_supported(ccsip_sdp_config, static_cast<sdp_media_e>(media), true);
  }
  sdp_nettype_supported(ccsip_sdp_config, SDP_NT_INTERNET, true);
  sdp_addrtype_supported(ccsip_sdp_config, SDP_AT_IP4, true);
  sdp_addrtype_supported(ccsip_sdp_config, SDP_AT_IP6, true);
  sdp_transport_supported(ccsip_sdp_config, SDP_TRANSPORT_RTPAVP, true);
  sdp_transport_supported(ccsip_sdp_config, SDP_TRANSPORT_UDPTL, true);
  // A description without a session name is then not rejected for that reason alone.
  sdp_require_session_name(ccsip_sdp_config, false);
  return 1;
}

sdp_description_t* sipsdp_create() {
  sdp_description_t* sdp = ccsip_sdp_config ? sdp_init_description(ccsip_sdp_config) : nullptr;
  if (!sdp) {
    err_msg("SIP : %s : SDP allocation failure\n", __func__);
    return nullptr;
  }
  sdp_debug(sdp, SDP_DEBUG_WARNINGS, true);
  sdp_debug(sdp, SDP_DEBUG_ERRORS, true);
  return sdp;
}

sdp_src_dest_pair_t* sipsdp_info_create() {
  // The zeroed memory matters: both members start as null, which the free functions read as
  // "nothing to release".
  return static_cast<sdp_src_dest_pair_t*>(zpr_calloc(1, sizeof(sdp_src_dest_pair_t)));
}

void sipsdp_src_dest_free(uint16_t flags, sdp_src_dest_pair_t** pair) {
  if (!pair || !*pair) return;
  if (flags & SIPSDP_SRC) free_member(&(*pair)->src_sdp, "src_sdp");
  if (flags & SIPSDP_DEST) free_member(&(*pair)->dest_sdp, "dest_sdp");
  // The pair itself goes only when neither member is left. Freeing with SIPSDP_SRC while dest_sdp
  // is set keeps the pair and the caller's pointer.
  if (!(*pair)->src_sdp && !(*pair)->dest_sdp) {
    zpr_free(*pair);
    *pair = nullptr;
  }
}

void sipsdp_src_dest_create(uint16_t flags, sdp_src_dest_pair_t** pair) {
  if (!pair) return;
  if (!*pair) {
    *pair = sipsdp_info_create();
    if (!*pair) return;
  }
  bool failed = false;
  if (flags & SIPSDP_SRC) {
    (*pair)->src_sdp = sipsdp_create();
    failed = failed || !(*pair)->src_sdp;
  }
  if (flags & SIPSDP_DEST) {
    (*pair)->dest_sdp = sipsdp_create();
    failed = failed || !(*pair)->dest_sdp;
  }
  // One failed member takes the other requested one with it. For a new pair and SIPSDP_BOTH the
  // caller's pointer ends up null, which is the single test sipsdp_create_from_buf makes.
  if (failed) {
    sipsdp_src_dest_free(flags, pair);
    if (*pair && !(*pair)->src_sdp && !(*pair)->dest_sdp) {
      zpr_free(*pair);
      *pair = nullptr;
    }
  }
}

void sipsdp_free(sdp_src_dest_pair_t** pair) {
  if (!pair || !*pair) return;
  free_member(&(*pair)->src_sdp, "src_sdp");
  free_member(&(*pair)->dest_sdp, "dest_sdp");
  zpr_free(*pair);
  *pair = nullptr;
}

char* sipsdp_write_to_buf(sdp_src_dest_pair_t* pair, uint32_t* length) {
  if (length) *length = 0;
  if (!pair || !pair->src_sdp) {
    err_msg("SIP : %s : NULL sdp_info or src_sdp\n", __func__);
    return nullptr;
  }
  char* buffer = static_cast<char*>(zpr_malloc(SIPSDP_BUILD_BUF_SIZE));
  if (!buffer) {
    err_msg("SIP : %s : malloc failure\n", __func__);
    return nullptr;
  }
  // sdp_build moves the cursor past what it wrote, so its distance from buffer is the length of
  // the text.
  char* cursor = buffer;
  sdp_result_code_e result = sdp_build(pair->src_sdp, &cursor, SIPSDP_BUILD_BUF_SIZE);
  if (result != SDP_SUCCESS) {
    if (SipDebugTask) buginf("TOVAK-%s: %s: sdp_build rc=%s\n", "SIP_SDP", __func__, sdp_get_result_name(result));
    // A description cut at the buffer's end must not be sent as if it were whole.
    if (result == SDP_POTENTIAL_SDP_OVERFLOW) err_msg("SIP : %s : Build SDP buffer overflow\n", __func__);
    zpr_free(buffer);
    return nullptr;
  }
  size_t built = static_cast<size_t>(cursor - buffer);
  // Swaps a mostly empty build buffer for an exact copy: 300 bytes built leave 3796 spare, so 301
  // are allocated, while 4040 leave 56 and stay put. If the copy cannot be allocated, the large
  // buffer is returned instead.
  if (SIPSDP_BUILD_BUF_SIZE - built > 64) {
    char* exact = static_cast<char*>(zpr_malloc(built + 1));
    if (exact) {
      memcpy(exact, buffer, built);
      exact[built] = '\0';
      zpr_free(buffer);
      buffer = exact;
    }
  }
  if (length) *length = static_cast<uint32_t>(built);
  return buffer;
}

sdp_src_dest_pair_t* sipsdp_create_from_buf(const char* text, uint32_t length, sdp_src_dest_pair_t* pair) {
  if (!text) return nullptr;
  bool made_here = false;
  if (!pair) {
    sipsdp_src_dest_create(SIPSDP_BOTH, &pair);
    if (!pair) return nullptr;
    made_here = true;
  } else if (!pair->dest_sdp) {
    pair->dest_sdp = sipsdp_create();
    if (!pair->dest_sdp) return nullptr;
  }
  const char* cursor = text;
  // The parser takes a 16-bit length. Without this check 65536 would be cast to 0 and a cut text
  // would be parsed.
  sdp_result_code_e result =
      length > UINT16_MAX ? SDP_INVALID_PARAMETER : sdp_parse(pair->dest_sdp, &cursor, static_cast<uint16_t>(length));
  if (result != SDP_SUCCESS) {
    err_msg("SIP : %s : Error parsing SDP\n", __func__);
    if (made_here) {
      sipsdp_free(&pair);
    } else {
      // The caller still holds its pair and its pointer to it: only the half-parsed
      // description goes, and the pair itself stays for the caller to free.
      free_member(&pair->dest_sdp, "dest_sdp");
    }
    return nullptr;
  }
  return pair;
}
