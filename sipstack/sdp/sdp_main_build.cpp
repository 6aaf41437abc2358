// SDP text builder (RFC 4566): sdp_build walks the description in the order
// v o s i u e p c b t r z k a, then per media level m i c b k a, and asks the builder of each
// line of the token table (sdp_token[], sdp_main_parse.cpp) to write it into the caller's buffer.
#include <cstdio>
#include <cstring>

#include "sipstack/sdp/sdp_private.h"

// Every builder receives the cursor bufp by address together with the room left, and each line
// written moves the cursor on, so the lines land one behind the other. The first builder that
// fails ends the walk, and its code is returned ahead of any overflow result. *bufp is not set
// back to the start at the end, so a caller that wants to read the text must keep its own pointer
// to the start.
sdp_result_code_e sdp_build(sdp_description_t *sdp_p, char **bufp, uint16_t len) {
    if (!sdp_verify_sdp_ptr(sdp_p)) return SDP_INVALID_SDP_PTR;
    if (bufp == nullptr || *bufp == nullptr) return SDP_NULL_BUF_PTR;
    if (len == 0) return SDP_POTENTIAL_SDP_OVERFLOW;
    SDP_TRACE(sdp_p, "%s Trace SDP Build:", sdp_p->debug_str);
    // Counted once the arguments are accepted and before any line is written, so builds that fail
    // later are included.
    sdp_p->conf_p->num_builds++;
    // Cleared for each build because the line builders return success without looking at whether
    // their text fitted; the check after the loops is what turns a line that did not fit into a
    // failure.
    sdp_p->build_overflow = false;
    char *const start = *bufp;
    char *const end = start + len;
    *start = '\0';
    sdp_result_code_e result = SDP_SUCCESS;
    // The difference is at most len, so the 16-bit cast loses nothing. A full buffer gives 0,
    // which ends both loops and is then reported as an overflow.
    auto room = [&]() -> uint16_t { return *bufp < end ? (uint16_t)(end - *bufp) : 0; };
    // The session pass ends at a=, one row before m= in the token table, because m= lines belong
    // to the media loop below.
    for (int i = SDP_TOKEN_V; i <= SDP_TOKEN_A && result == SDP_SUCCESS && room() > 0; ++i) {
        result = sdp_token[i].build_func(sdp_p, SDP_SESSION_LEVEL, bufp, room());
    }
    // Media levels count from 1. sdp_parse_media admits no more than 0xFFFE media lines, which
    // leaves this 16-bit counter one value above the count to stop on.
    for (uint16_t level = 1; level <= sdp_p->mca_count && result == SDP_SUCCESS && room() > 0; ++level) {
        result = sdp_build_media(sdp_p, level, bufp, room());
        static const int media_tokens[] = {SDP_TOKEN_I, SDP_TOKEN_C, SDP_TOKEN_B, SDP_TOKEN_K, SDP_TOKEN_A};
        for (int t : media_tokens) {
            // Tested before each builder, so a media level whose m= line failed gets none of its
            // dependent lines.
            if (result != SDP_SUCCESS || room() == 0) break;
            result = sdp_token[t].build_func(sdp_p, level, bufp, room());
        }
    }
    if (result != SDP_SUCCESS) return result;
    // A text that did not fit whole is a failure, never a shorter text.
    if (sdp_p->build_overflow || room() == 0) {
        SDP_ERROR(sdp_p, "%s SDP text does not fit the %u byte buffer, build failed.", sdp_p->debug_str, (unsigned)len);
        return SDP_POTENTIAL_SDP_OVERFLOW;
    }
    return SDP_SUCCESS;
}

// Fills the table rows of i=, u=, e=, p=, r= and z=. Their parsers keep at most a flag that the
// line was seen, so there is no text to write back, and success lets the walk go on to the next
// token.
sdp_result_code_e sdp_build_nothing(sdp_description_t *, uint16_t, char **, uint16_t) { return SDP_SUCCESS; }

sdp_result_code_e sdp_build_version(sdp_description_t *sdp_p, uint16_t, char **bufp, uint16_t len) {
    // SDP_INVALID_VALUE marks a version that was never set. That fails the build only when the
    // configuration demands a v= line; otherwise the line is left out.
    if (sdp_p->version == (uint32_t)SDP_INVALID_VALUE) {
        if (sdp_p->conf_p->version_reqd) {
            SDP_ERROR(sdp_p, "%s Invalid version for v= line, build failed.", sdp_p->debug_str);
            return sdp_fail_param(sdp_p);
        }
        return SDP_SUCCESS;
    }
    if (sdp_append(sdp_p, bufp, *bufp + len, "v=%u\r\n", (unsigned)(uint16_t)sdp_p->version))
        SDP_TRACE(sdp_p, "%s Built v= version line", sdp_p->debug_str);
    return SDP_SUCCESS;
}

// The line has two forms: a full one with six fields, and one for ATM without an address type,
// where two dashes hold the places of address type and address. A record that suits neither is an
// error only if owner_reqd is set, else the line is left out.
sdp_result_code_e sdp_build_owner(sdp_description_t *sdp_p, uint16_t, char **bufp, uint16_t len) {
    char *end = *bufp + len;
    if (sdp_p->owner_name[0] != '\0' && sdp_p->owner_network_type == SDP_NT_ATM && sdp_p->owner_addr_type == SDP_AT_INVALID) {
        sdp_append(sdp_p, bufp, end, "o=%s %s %s %s - -\r\n", sdp_p->owner_name, sdp_p->owner_sessid, sdp_p->owner_version,
                   sdp_get_network_name(sdp_p->owner_network_type));
    } else if (sdp_p->owner_name[0] != '\0' && (unsigned)sdp_p->owner_network_type < SDP_MAX_NETWORK_TYPES &&
               ((unsigned)sdp_p->owner_addr_type < SDP_MAX_ADDR_TYPES) && sdp_p->owner_addr[0] != '\0') {
        sdp_append(sdp_p, bufp, end, "o=%s %s %s %s %s %s\r\n", sdp_p->owner_name, sdp_p->owner_sessid, sdp_p->owner_version,
                   sdp_get_network_name(sdp_p->owner_network_type), sdp_get_address_name(sdp_p->owner_addr_type), sdp_p->owner_addr);
    } else {
        if (sdp_p->conf_p->owner_reqd) {
            SDP_ERROR(sdp_p, "%s Invalid params for o= owner line, build failed.", sdp_p->debug_str);
            return sdp_fail_param(sdp_p);
        }
        return SDP_SUCCESS;
    }
    SDP_TRACE(sdp_p, "%s Built o= owner line", sdp_p->debug_str);
    return SDP_SUCCESS;
}

sdp_result_code_e sdp_build_sessname(sdp_description_t *sdp_p, uint16_t, char **bufp, uint16_t len) {
    // An empty name counts as no name, so a bare s= line that the parser accepted with a warning
    // is not written back.
    if (sdp_p->sessname[0] == '\0') {
        if (sdp_p->conf_p->session_name_reqd) {
            SDP_ERROR(sdp_p, "%s No param defined for s= session name line, build failed.", sdp_p->debug_str);
            return sdp_fail_param(sdp_p);
        }
        return SDP_SUCCESS;
    }
    sdp_append(sdp_p, bufp, *bufp + len, "s=%s\r\n", sdp_p->sessname);
    SDP_TRACE(sdp_p, "%s Built s= session name line", sdp_p->debug_str);
    return SDP_SUCCESS;
}

sdp_result_code_e sdp_build_connection(sdp_description_t *sdp_p, uint16_t level, char **bufp, uint16_t len) {
    sdp_conn_t *c = sdp_level_conn(sdp_p, level);
    if (c == nullptr) return SDP_FAILURE;
    char *end = *bufp + len;
    // ATM may stand without an address, which is the short form that sdp_parse_connection accepts
    // as well.
    if (c->nettype == SDP_NT_ATM && c->addrtype == SDP_AT_INVALID) {
        sdp_append(sdp_p, bufp, end, "c=%s\r\n", sdp_get_network_name(c->nettype));
    } else if ((unsigned)c->nettype < SDP_MAX_NETWORK_TYPES && (unsigned)c->addrtype < SDP_MAX_ADDR_TYPES && c->conn_addr[0] != '\0') {
        const char *nt = sdp_get_network_name(c->nettype), *at = sdp_get_address_name(c->addrtype);
        if (!c->is_multicast) {
            sdp_append(sdp_p, bufp, end, "c=%s %s %s\r\n", nt, at, c->conn_addr);
        } else if (c->num_of_addresses < 2) {
            sdp_append(sdp_p, bufp, end, "c=%s %s %s/%d\r\n", nt, at, c->conn_addr, (int)c->ttl);
        } else {
            sdp_append(sdp_p, bufp, end, "c=%s %s %s/%d/%d\r\n", nt, at, c->conn_addr, (int)c->ttl, (int)c->num_of_addresses);
        }
    } else {
        // A level without a usable connection is not an error here; it simply gets no c= line.
        return SDP_SUCCESS;
    }
    SDP_TRACE(sdp_p, "%s Built c= connection line", sdp_p->debug_str);
    return SDP_SUCCESS;
}

sdp_result_code_e sdp_build_bandwidth(sdp_description_t *sdp_p, uint16_t level, char **bufp, uint16_t len) {
    sdp_bw_t *bw = sdp_level_bw(sdp_p, level);
    if (bw == nullptr) return SDP_FAILURE;
    // Fixed before the first append, because *bufp moves with every line and *bufp + len would
    // move with it.
    char *end = *bufp + len;
    // Entries are written in list order, which is the order of the parsed b= lines since the
    // parser appends at the tail. An empty list writes nothing.
    for (sdp_bw_data_t *p = bw->bw_data_list; p != nullptr; p = p->next) {
        sdp_append(sdp_p, bufp, end, "b=%s:%d\r\n", sdp_get_bw_modifier_name(p->bw_modifier), (int)p->bw_val);
        SDP_TRACE(sdp_p, "%s Built b=%s:%d bandwidth line", sdp_p->debug_str, sdp_get_bw_modifier_name(p->bw_modifier), (int)p->bw_val);
    }
    return SDP_SUCCESS;
}

sdp_result_code_e sdp_build_timespec(sdp_description_t *sdp_p, uint16_t, char **bufp, uint16_t len) {
    if (sdp_p->timespec_p == nullptr) {
        if (sdp_p->conf_p->timespec_reqd) {
            SDP_ERROR(sdp_p, "%s Invalid params for t= time line, build failed.", sdp_p->debug_str);
            return sdp_fail_param(sdp_p);
        }
        return SDP_SUCCESS;
    }
    // Both times are kept as digit strings and copied out unchanged, so no integer width limits
    // them.
    sdp_append(sdp_p, bufp, *bufp + len, "t=%s %s\r\n", sdp_p->timespec_p->start_time, sdp_p->timespec_p->stop_time);
    SDP_TRACE(sdp_p, "%s Built t= timespec line", sdp_p->debug_str);
    return SDP_SUCCESS;
}

sdp_result_code_e sdp_build_encryption(sdp_description_t *sdp_p, uint16_t level, char **bufp, uint16_t len) {
    sdp_encryptspec_t *e = sdp_level_encrypt(sdp_p, level);
    if (e == nullptr) return SDP_FAILURE;
    char *end = *bufp + len;
    // The prompt method carries no key, so it is the one form written without a colon. The other
    // known methods need a non-empty key, and without one the line is left out.
    if (e->encrypt_type == SDP_ENCRYPT_PROMPT) {
        sdp_append(sdp_p, bufp, end, "k=%s\r\n", sdp_get_encrypt_name(e->encrypt_type));
    } else if ((e->encrypt_type == SDP_ENCRYPT_CLEAR || e->encrypt_type == SDP_ENCRYPT_BASE64 || e->encrypt_type == SDP_ENCRYPT_URI) &&
               e->encrypt_key[0] != '\0') {
        sdp_append(sdp_p, bufp, end, "k=%s:%s\r\n", sdp_get_encrypt_name(e->encrypt_type), e->encrypt_key);
    } else {
        return SDP_SUCCESS;
    }
    SDP_TRACE(sdp_p, "%s Built k= encryption line", sdp_p->debug_str);
    return SDP_SUCCESS;
}

// All enum values are checked before the first append. The port text then follows port_format, the
// counterpart of the choice sdp_parse_media makes from the transport and the number of port
// fields.
sdp_result_code_e sdp_build_media(sdp_description_t *sdp_p, uint16_t level, char **bufp, uint16_t len) {
    sdp_mca_t *m = sdp_find_media_level(sdp_p, level);
    if (m == nullptr) return SDP_FAILURE;
    // An unsupported transport or media type can still be written if the parser kept its original
    // word; without that word the value is refused below.
    bool unsupported_transport = m->transport == SDP_TRANSPORT_UNSUPPORTED && m->transport_name[0] != '\0';
    bool unsupported_media = m->media == SDP_MEDIA_UNSUPPORTED && m->media_name[0] != '\0';
    if (((unsigned)m->media >= SDP_MAX_MEDIA_TYPES && !unsupported_media) || (unsigned)m->port_format >= SDP_MAX_PORT_FORMAT_TYPES ||
        ((unsigned)m->transport >= SDP_MAX_TRANSPORT_TYPES && !unsupported_transport)) {
        SDP_ERROR(sdp_p, "%s Invalid params for m= media line, build failed.", sdp_p->debug_str);
        return sdp_fail_param(sdp_p);
    }
    char *start = *bufp;
    char *end = *bufp + len;
    sdp_append(sdp_p, bufp, end, "m=%s ", unsupported_media ? m->media_name : sdp_get_media_name(m->media));
    switch (m->port_format) {
    case SDP_PORT_NUM_ONLY:
        // SDP_CHOOSE_PARAM is the stored form of "$" and has to be tested before the 16-bit cast,
        // which would print it as an ordinary number.
        if (m->port == SDP_CHOOSE_PARAM) sdp_append(sdp_p, bufp, end, "$ ");
        else sdp_append(sdp_p, bufp, end, "%u ", (unsigned)(uint16_t)m->port);
        break;
    case SDP_PORT_NUM_COUNT: sdp_append(sdp_p, bufp, end, "%u/%u ", (unsigned)(uint16_t)m->port, (unsigned)(uint16_t)m->num_ports); break;
    case SDP_PORT_VPI_VCI: sdp_append(sdp_p, bufp, end, "%u/%u ", (unsigned)(uint16_t)m->vpi, (unsigned)(uint16_t)m->vci); break;
    case SDP_PORT_VCCI: sdp_append(sdp_p, bufp, end, "%u ", (unsigned)(uint16_t)m->vcci); break;
    case SDP_PORT_NUM_VPI_VCI:
        sdp_append(sdp_p, bufp, end, "%u/%u/%u ", (unsigned)(uint16_t)m->port, (unsigned)(uint16_t)m->vpi, (unsigned)(uint16_t)m->vci);
        break;
    case SDP_PORT_VCCI_CID:
        if (m->vcci == SDP_CHOOSE_PARAM && m->cid == SDP_CHOOSE_PARAM) {
            sdp_append(sdp_p, bufp, end, "$/$ ");
        } else if (m->vcci != SDP_CHOOSE_PARAM && m->cid != SDP_CHOOSE_PARAM) {
            sdp_append(sdp_p, bufp, end, "%u/%u ", (unsigned)(uint16_t)m->vcci, (unsigned)(uint16_t)m->cid);
        } else {
            // The media name is already in the buffer by now, so the cursor goes back to the start
            // of the line. VCCI and CID must both be "$" or both be numbers.
            sdp_rewind(bufp, start);
            SDP_ERROR(sdp_p, "%s Invalid params for m= port parameter, build failed.", sdp_p->debug_str);
            return sdp_fail_param(sdp_p);
        }
        break;
    default:
        sdp_append(sdp_p, bufp, end, "%u/%u/%u/%u ", (unsigned)(uint16_t)m->port, (unsigned)(uint16_t)m->vpi,
                   (unsigned)(uint16_t)m->vci, (unsigned)(uint16_t)m->cid);
        break;
    }
    if (sdp_is_aal2(m->transport)) {
        if (m->media_profiles_p != nullptr) {
            const sdp_media_profiles_t *p = m->media_profiles_p;
            // Each profile name is followed by its own payloads and a space. Profile A with 8 and
            // 9, then profile B with 100, gives "A 8 9 B 100 " before the line end. The second
            // bound in each loop keeps the index inside the arrays whatever the counts say.
            for (uint16_t i = 0; i < p->num_profiles && i < SDP_MAX_PROFILES; ++i) {
                sdp_append(sdp_p, bufp, end, "%s", sdp_get_transport_name(p->profile[i]));
                for (uint16_t j = 0; j < p->num_payloads[i] && j < SDP_MAX_PAYLOAD_TYPES; ++j)
                    sdp_append(sdp_p, bufp, end, " %u", (unsigned)p->payload_type[i][j]);
                sdp_append(sdp_p, bufp, end, " ");
            }
        }
    } else {
        sdp_append(sdp_p, bufp, end, "%s", unsupported_transport ? m->transport_name : sdp_get_transport_name(m->transport));
        for (uint16_t i = 0; i < m->num_payloads && i < SDP_MAX_PAYLOAD_TYPES; ++i) {
            // The indicator tells how to read payload_type: as an index into the payload name
            // table, or as the number itself.
            if (m->payload_indicator[i] == SDP_PAYLOAD_ENUM)
                sdp_append(sdp_p, bufp, end, " %s", sdp_get_payload_name((sdp_payload_e)m->payload_type[i]));
            else
                sdp_append(sdp_p, bufp, end, " %u", (unsigned)m->payload_type[i]);
        }
    }
    sdp_append(sdp_p, bufp, end, "\r\n");
    SDP_TRACE(sdp_p, "%s Built m= media line", sdp_p->debug_str);
    return SDP_SUCCESS;
}
