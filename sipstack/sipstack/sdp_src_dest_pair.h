// A call's pair of session descriptions, as the SIP side keeps it: the SDP handle that the
// call-control wrappers (ccsdp*) receive points at one of these.
#ifndef SIPSTACK_SIPSTACK_SDP_SRC_DEST_PAIR_H
#define SIPSTACK_SIPSTACK_SDP_SRC_DEST_PAIR_H

struct sdp_description_t;

typedef struct sdp_src_dest_pair_t {
    sdp_description_t *src_sdp;   // local description: what this side offers or answers
    sdp_description_t *dest_sdp;  // remote description received from the peer
} sdp_src_dest_pair_t;

#endif
