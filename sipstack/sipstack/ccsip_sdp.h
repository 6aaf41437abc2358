#pragma once
// The SIP layer's SDP glue: one SDP configuration for the layer, and a call's pair of
// descriptions (the local one that is sent, the remote one that was received). Descriptions
// are opaque here; the SDP library parses and builds them.

#include <cstdint>

#include "sipstack/common/zpr_types.h"
#include "sipstack/sdp/sdp.h"
#include "sipstack/sipstack/sdp_src_dest_pair.h"

/// Selection flags of the pair functions.
#define SIPSDP_SRC 0x1
#define SIPSDP_DEST 0x2
#define SIPSDP_BOTH (SIPSDP_SRC | SIPSDP_DEST)
/// Build buffer of the local description.
#define SIPSDP_BUILD_BUF_SIZE 4096

extern sdp_config_t* ccsip_sdp_config;

/// 1, or 0 when the configuration cannot be created. Run once while the SIP task starts.
int sip_sdp_init();
sdp_description_t* sipsdp_create();
void sipsdp_src_dest_create(uint16_t flags, sdp_src_dest_pair_t** pair);
void sipsdp_src_dest_free(uint16_t flags, sdp_src_dest_pair_t** pair);
void sipsdp_free(sdp_src_dest_pair_t** pair);
sdp_src_dest_pair_t* sipsdp_info_create();
/// The source description as new text (release with zpr_free), or null with *length 0; a
/// description that does not fit the build buffer is a failure.
char* sipsdp_write_to_buf(sdp_src_dest_pair_t* pair, uint32_t* length);
/// Parses text into the pair's destination description (a new pair with both members when
/// none is given); null on failure (a pair made here is freed again; a given pair loses
/// only its destination description).
sdp_src_dest_pair_t* sipsdp_create_from_buf(const char* text, uint32_t length, sdp_src_dest_pair_t* pair);
