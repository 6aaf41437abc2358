// The attribute table and the attribute store: dispatching a= lines to the kind parsers,
// building a level's a= lines, and adding, finding, counting, deleting, copying and comparing
// attribute records.
#include <cstring>

#include "sipstack/sdp/sdp_private.h"

// Maps attribute names to kinds through a table and keeps each level's attributes in a singly
// linked list that owns its records. An incoming line is split into name and value, the name
// becomes a row number, and that row's parser fills a new record; building walks the list and
// calls each row's builder. sdp_attr_list_for turns a level and capability number into a list, and
// the find, add, count and delete operations rely on it. Instances are 1-based and counted per
// kind in list order, so that order matters. Capability records own a nested list, which freeing
// and deep copying follow.
#define SDP_ATTR_ROW(n, p, b) {n, (uint16_t)sizeof(n), sdp_parse_attr_##p, sdp_build_attr_##b}

// Row order must match the values of sdp_attr_e, because sdp_attr_lookup casts a row number to a
// kind and the parse and build code index the table by kind. The stored length comes from sizeof
// on a literal, so it includes the terminator: "mid" gives 4. A row left out at the end would
// still compile, but as a zero-filled entry with null handlers.
constexpr sdp_attrarray_t sdp_attr[SDP_MAX_ATTR_TYPES] = {
    SDP_ATTR_ROW("bearer", simple_string, simple_string),
    SDP_ATTR_ROW("called", simple_string, simple_string),
    SDP_ATTR_ROW("connection_type", simple_string, simple_string),
    SDP_ATTR_ROW("dialed", simple_string, simple_string),
    SDP_ATTR_ROW("dialing", simple_string, simple_string),
    SDP_ATTR_ROW("direction", comediadir, comediadir),
    SDP_ATTR_ROW("eecid", simple_u32, simple_u32),
    SDP_ATTR_ROW("fmtp", fmtp, fmtp),
    SDP_ATTR_ROW("framing", simple_string, simple_string),
    SDP_ATTR_ROW("inactive", direction, direction),
    SDP_ATTR_ROW("ptime", simple_u32, simple_u32),
    SDP_ATTR_ROW("qos", qos, qos),
    SDP_ATTR_ROW("curr", curr, curr),
    SDP_ATTR_ROW("des", des, des),
    SDP_ATTR_ROW("conf", conf, conf),
    SDP_ATTR_ROW("recvonly", direction, direction),
    SDP_ATTR_ROW("rtpmap", transport_map, transport_map),
    SDP_ATTR_ROW("secure", qos, qos),
    SDP_ATTR_ROW("sendonly", direction, direction),
    SDP_ATTR_ROW("sendrecv", direction, direction),
    SDP_ATTR_ROW("subnet", subnet, subnet),
    SDP_ATTR_ROW("T38FaxVersion", simple_u32, simple_u32),
    SDP_ATTR_ROW("T38MaxBitRate", simple_u32, simple_u32),
    SDP_ATTR_ROW("T38FaxFillBitRemoval", simple_bool, simple_bool),
    SDP_ATTR_ROW("T38FaxTranscodingMMR", simple_bool, simple_bool),
    SDP_ATTR_ROW("T38FaxTranscodingJBIG", simple_bool, simple_bool),
    SDP_ATTR_ROW("T38FaxRateManagement", t38_ratemgmt, t38_ratemgmt),
    SDP_ATTR_ROW("T38FaxMaxBuffer", simple_u32, simple_u32),
    SDP_ATTR_ROW("T38FaxMaxDatagram", simple_u32, simple_u32),
    SDP_ATTR_ROW("T38FaxUdpEC", t38_udpec, t38_udpec),
    SDP_ATTR_ROW("X-cap", cap, cap),
    SDP_ATTR_ROW("X-cpar", cpar, cpar),
    SDP_ATTR_ROW("X-pc-codec", pc_codec, pc_codec),
    SDP_ATTR_ROW("X-pc-qos", qos, qos),
    SDP_ATTR_ROW("X-qos", qos, qos),
    SDP_ATTR_ROW("X-sqn", simple_u32, simple_u32),
    SDP_ATTR_ROW("TMRGwXid", simple_bool, simple_bool),
    SDP_ATTR_ROW("TC1PayloadBytes", simple_u32, simple_u32),
    SDP_ATTR_ROW("TC1WindowSize", simple_u32, simple_u32),
    SDP_ATTR_ROW("TC2PayloadBytes", simple_u32, simple_u32),
    SDP_ATTR_ROW("TC2WindowSize", simple_u32, simple_u32),
    SDP_ATTR_ROW("rtcp", simple_u32, simple_u32),
    SDP_ATTR_ROW("rtr", rtr, rtr),
    SDP_ATTR_ROW("silenceSupp", silencesupp, silencesupp),
    SDP_ATTR_ROW("X-crypto", srtpcontext, srtpcontext),
    SDP_ATTR_ROW("mptime", mptime, mptime),
    SDP_ATTR_ROW("X-sidin", x_sidin, x_sidin),
    SDP_ATTR_ROW("X-sidout", x_sidout, x_sidout),
    SDP_ATTR_ROW("X-confid", x_confid, x_confid),
    SDP_ATTR_ROW("group", group, group),
    SDP_ATTR_ROW("mid", simple_u32, simple_u32),
    SDP_ATTR_ROW("source-filter", source_filter, source_filter),
    SDP_ATTR_ROW("rtcp-unicast", rtcp_unicast, rtcp_unicast),
    SDP_ATTR_ROW("maxprate", maxprate, simple_string),
    SDP_ATTR_ROW("sqn", simple_u32, simple_u32),
    SDP_ATTR_ROW("cdsc", cap, cap),
    SDP_ATTR_ROW("cpar", cpar, cpar),
    SDP_ATTR_ROW("sprtmap", transport_map, transport_map),
    SDP_ATTR_ROW("crypto", sdescriptions, sdescriptions),
    SDP_ATTR_ROW("label", simple_string, simple_string),
    SDP_ATTR_ROW("framerate", simple_u32, simple_u32),
    SDP_ATTR_ROW("imageattr", image_attr, image_attr),
    SDP_ATTR_ROW("content", content, content),
    SDP_ATTR_ROW("floorctrl", floorctrl, floorctrl),
    SDP_ATTR_ROW("confid", simple_u32, simple_u32),
    SDP_ATTR_ROW("floorid", floorid, floorid),
    SDP_ATTR_ROW("userid", simple_u32, simple_u32),
    SDP_ATTR_ROW("setup", setup, setup),
    SDP_ATTR_ROW("connection", connection, connection),
    SDP_ATTR_ROW("rtcp-mux", direction, direction),
    SDP_ATTR_ROW("rtcp-rsize", direction, direction),
    SDP_ATTR_ROW("rtcp-fb", rtcp_fb, rtcp_fb),
};

// --- finding a kind by name ---

namespace {
// Built from the table at compile time, so there is no start-up step and a renamed or added row is
// picked up by recompiling.
constexpr sdp_name_index<256> kAttrIndex(sdp_attr);
// Fails the build when a changed set of names collides too much, which keeps lookups short.
static_assert(kAttrIndex.longest_probe() <= 2, "every attribute name lies within two steps of its slot");
}  // namespace

// The name is given by pointer and length and need not be terminated, so sdp_parse_attribute_at
// can pass a slice of the input line. A negative row number from the index means the name is
// unknown.
sdp_attr_e sdp_attr_lookup(const char *name, size_t n) {
    const int kind = kAttrIndex.find(sdp_attr, name, n);
    return kind < 0 ? SDP_ATTR_INVALID : (sdp_attr_e)kind;
}

// Kinds whose record owns an sdp_mca_t through cap_p. Together with sdp_is_crypto_kind this drives
// ownership in freeing and copying; a new kind that owns memory has to be handled in both places.
static bool sdp_is_cap_kind(sdp_attr_e t) { return t == SDP_ATTR_X_CAP || t == SDP_ATTR_CDSC; }
static bool sdp_is_crypto_kind(sdp_attr_e t) { return t == SDP_ATTR_SRTP_CONTEXT || t == SDP_ATTR_SDESCRIPTIONS; }

// --- list selection --------------------------------------------------------------------------

sdp_attr_t *sdp_find_capability(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num) {
    sdp_attr_t *list;
    if (level == SDP_SESSION_LEVEL) {
        list = sdp_p->sess_attrs_p;
    } else {
        sdp_mca_t *m = sdp_find_media_level(sdp_p, level);
        if (m == nullptr) return nullptr;
        list = m->media_attrs_p;
    }
    uint8_t sum = 0;
    for (sdp_attr_t *a = list; a != nullptr; a = a->next_p) {
        // A capability record without its cap_p has no payloads to number, so it is passed over.
        if (sdp_is_cap_kind(a->type) && a->attr.cap_p != nullptr) {
            sum = (uint8_t)(sum + a->attr.cap_p->num_payloads);
            // sum is the highest number covered so far, so the first record that reaches cap_num
            // is the one containing it.
            if (cap_num <= sum) return a;
        }
    }
    SDP_ERROR(sdp_p, "%s Unable to find specified capability (level %u, cap_num %u).", sdp_p->debug_str, (unsigned)level,
              (unsigned)cap_num);
    sdp_count_param(sdp_p);
    return nullptr;
}

// Head of the list that (level, cap_num) names; none with *result set when it does not exist.
sdp_attr_t **sdp_attr_list_for(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, sdp_result_code_e *result) {
    *result = SDP_SUCCESS;
    // A non-zero cap_num means the attributes nested inside that capability, not the level's own
    // list.
    if (cap_num != 0) {
        sdp_attr_t *cap = sdp_find_capability(sdp_p, level, cap_num);
        if (cap == nullptr || cap->attr.cap_p == nullptr) {
            *result = SDP_INVALID_CAPABILITY;
            return nullptr;
        }
        // The address of the head is returned, not the head itself, so callers can append to an
        // empty list or unlink its first record without a special case.
        return &cap->attr.cap_p->media_attrs_p;
    }
    if (level == SDP_SESSION_LEVEL) return &sdp_p->sess_attrs_p;
    sdp_mca_t *m = sdp_find_media_level(sdp_p, level);
    if (m == nullptr) {
        *result = SDP_INVALID_PARAMETER;
        return nullptr;
    }
    return &m->media_attrs_p;
}

// --- free and copy ---------------------------------------------------------------------------

void sdp_free_attr(sdp_attr_t *attr_p) {
    if (attr_p == nullptr) return;
    if (sdp_is_cap_kind(attr_p->type) && attr_p->attr.cap_p != nullptr) {
        // The nested attributes go before the structure that holds their list head; afterwards
        // nothing would lead to them.
        sdp_free_attr_list(attr_p->attr.cap_p->media_attrs_p);
        zpr_free(attr_p->attr.cap_p);
    } else if (sdp_is_crypto_kind(attr_p->type)) {
        zpr_free(attr_p->attr.srtp_context.session_parameters);
    }
    zpr_free(attr_p);
}

// Leaves the caller's head pointer as it was, so a head that stays in use must be cleared
// afterwards.
void sdp_free_attr_list(sdp_attr_t *attr_p) {
    while (attr_p != nullptr) {
        // The link is read before the free, because the record is gone after it.
        sdp_attr_t *next = attr_p->next_p;
        sdp_free_attr(attr_p);
        attr_p = next;
    }
}

// Copies the type and value but leaves next_p alone, so the destination's place in a list is
// unaffected. The plain assignment also copies owned pointers, and the branches after it replace
// them; otherwise two records would free the same memory.
void sdp_copy_attr_fields(const sdp_attr_t *src_attr_p, sdp_attr_t *dst_attr_p) {
    dst_attr_p->type = src_attr_p->type;
    dst_attr_p->attr = src_attr_p->attr;
    if (sdp_is_crypto_kind(src_attr_p->type)) {
        // The session-parameter text is owned: duplicate it (an empty text copies as none).
        dst_attr_p->attr.srtp_context.session_parameters = zpr_strdup(src_attr_p->attr.srtp_context.session_parameters);
    } else if (sdp_is_cap_kind(src_attr_p->type)) {
        // The copy starts without a capability, a state sdp_free_attr accepts. sdp_copy_attr_deep
        // attaches a new one when it is wanted.
        dst_attr_p->attr.cap_p = nullptr;
    }
}

// Callers set the type and a few defaults and rely on the remaining fields, next_p and the owned
// pointers among them, starting out as zero.
static sdp_attr_t *sdp_new_attr_record(void) { return static_cast<sdp_attr_t *>(zpr_calloc(1, sizeof(sdp_attr_t))); }

// Walks the addresses of the links rather than the records, so an empty list works like any other.
// The record goes last because position in the list fixes both its instance number and the order
// in which lines are built.
static void sdp_append_to_list(sdp_attr_t **head, sdp_attr_t *rec) {
    while (*head != nullptr) head = &(*head)->next_p;
    rec->next_p = nullptr;
    *head = rec;
}

// Copies one record together with its capability and the attributes nested in it. Ownership passes
// to the caller through *out on success only; on failure everything allocated here is released and
// *out is untouched.
static sdp_result_code_e sdp_copy_attr_deep(sdp_description_t *dst_sdp_p, const sdp_attr_t *src, sdp_attr_t **out) {
    sdp_attr_t *n = sdp_new_attr_record();
    if (n == nullptr) {
        sdp_count_resource(dst_sdp_p);
        return SDP_NO_RESOURCE;
    }
    sdp_copy_attr_fields(src, n);
    if (sdp_is_cap_kind(src->type) && src->attr.cap_p != nullptr) {
        const sdp_mca_t *sc = src->attr.cap_p;
        sdp_mca_t *dc = sdp_alloc_mca();
        if (dc == nullptr) {
            // A plain free is enough at this point: the record is a capability kind and
            // sdp_copy_attr_fields has left its cap_p null.
            zpr_free(n);
            return SDP_NO_RESOURCE;
        }
        sdp_copy_media_line_fields(dc, sc);
        dc->conn.nettype = sc->conn.nettype;
        dc->conn.addrtype = sc->conn.addrtype;
        memcpy(dc->conn.conn_addr, sc->conn.conn_addr, sizeof dc->conn.conn_addr);
        dc->mid = sc->mid;
        // Attached before the nested attributes are copied, so that if one allocation fails,
        // sdp_free_attr(n) also releases the capability and the copies made so far.
        n->attr.cap_p = dc;
        for (const sdp_attr_t *p = sc->media_attrs_p; p != nullptr; p = p->next_p) {
            sdp_attr_t *c = sdp_new_attr_record();
            if (c == nullptr) {
                sdp_count_resource(dst_sdp_p);
                sdp_free_attr(n);
                return SDP_NO_RESOURCE;
            }
            // A shallow field copy suffices for nested records, since sdp_add_new_attr does not
            // allow a capability inside a capability.
            sdp_copy_attr_fields(p, c);
            sdp_append_to_list(&dc->media_attrs_p, c);
        }
    }
    *out = n;
    return SDP_SUCCESS;
}

// Copies one instance to the end of the destination list, where it takes the next free instance
// number of its kind. Errors are counted on the source description, including a missing
// destination.
sdp_result_code_e sdp_copy_attr(sdp_description_t *src_sdp_p, sdp_description_t *dst_sdp_p, uint16_t src_level, uint16_t dst_level,
                                uint8_t src_cap_num, uint8_t dst_cap_num, sdp_attr_e src_attr_type, uint16_t src_inst_num) {
    if (!sdp_verify_sdp_ptr(src_sdp_p) || !sdp_verify_sdp_ptr(dst_sdp_p)) return SDP_INVALID_SDP_PTR;
    // Both ends must be level lists or both capability lists: numbers 0 and 2 are refused, 1 and 2
    // are accepted. Capability kinds are refused because the field copy used here would drop their
    // contents.
    if ((src_cap_num == 0) != (dst_cap_num == 0) || sdp_is_cap_kind(src_attr_type) || src_attr_type == SDP_ATTR_X_CPAR ||
        src_attr_type == SDP_ATTR_CPAR) {
        sdp_count_param(src_sdp_p);
        return SDP_INVALID_PARAMETER;
    }
    sdp_attr_t *src = sdp_find_attr(src_sdp_p, src_level, src_cap_num, src_attr_type, src_inst_num);
    if (src == nullptr) {
        SDP_ERROR(src_sdp_p, "%s Error: Source attribute for copy not found.", src_sdp_p->debug_str);
        sdp_count_param(src_sdp_p);
        return SDP_INVALID_PARAMETER;
    }
    sdp_attr_t *n = sdp_new_attr_record();
    if (n == nullptr) {
        sdp_count_resource(src_sdp_p);
        return SDP_NO_RESOURCE;
    }
    sdp_copy_attr_fields(src, n);
    sdp_result_code_e rc;
    sdp_attr_t **dst = sdp_attr_list_for(dst_sdp_p, dst_level, dst_cap_num, &rc);
    if (dst == nullptr) {
        // The copy was made before the destination was looked up, so it is still owned here and
        // has to be released.
        sdp_free_attr(n);
        sdp_count_param(src_sdp_p);
        return SDP_INVALID_PARAMETER;
    }
    sdp_append_to_list(dst, n);
    return SDP_SUCCESS;
}

// Appends deep copies of a level's attributes, capabilities included, after whatever the
// destination already has. Source and destination must be different lists, because the walk would
// otherwise reach the copies it is adding.
sdp_result_code_e sdp_copy_all_attrs(sdp_description_t *src_sdp_p, sdp_description_t *dst_sdp_p, uint16_t src_level, uint16_t dst_level) {
    if (!sdp_verify_sdp_ptr(src_sdp_p) || !sdp_verify_sdp_ptr(dst_sdp_p)) return SDP_INVALID_SDP_PTR;
    sdp_result_code_e rc;
    sdp_attr_t **src = sdp_attr_list_for(src_sdp_p, src_level, 0, &rc);
    if (src == nullptr) {
        SDP_ERROR(src_sdp_p, "%s Invalid src media level (%u) for copy all attrs ", src_sdp_p->debug_str, (unsigned)src_level);
        return SDP_INVALID_PARAMETER;
    }
    sdp_attr_t **dst = sdp_attr_list_for(dst_sdp_p, dst_level, 0, &rc);
    if (dst == nullptr) {
        SDP_ERROR(src_sdp_p, "%s Invalid dst media level (%u) for copy all attrs ", src_sdp_p->debug_str, (unsigned)dst_level);
        return SDP_INVALID_PARAMETER;
    }
    for (sdp_attr_t *a = *src; a != nullptr; a = a->next_p) {
        sdp_attr_t *n = nullptr;
        rc = sdp_copy_attr_deep(dst_sdp_p, a, &n);
        // Copies already appended stay in the destination, so after an error the caller has a
        // partly extended list.
        if (rc != SDP_SUCCESS) return rc;
        sdp_append_to_list(dst, n);
    }
    return SDP_SUCCESS;
}

// --- add, find, count ------------------------------------------------------------------------

sdp_result_code_e sdp_add_new_attr(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, sdp_attr_e attr_type, uint16_t *inst_num) {
    if (inst_num) *inst_num = 0;
    if (!sdp_verify_sdp_ptr(sdp_p)) return SDP_INVALID_SDP_PTR;
    // The unsigned cast lets one comparison reject negative values as well as values past the end
    // of the table.
    if ((unsigned)attr_type >= SDP_MAX_ATTR_TYPES) {
        return sdp_fail_param(sdp_p);
    }
    // Keeping capability and parameter kinds out of a capability's own list limits nesting to one
    // level, which the copy code depends on.
    if (cap_num != 0 && (attr_type == SDP_ATTR_X_CAP || attr_type == SDP_ATTR_X_CPAR || attr_type == SDP_ATTR_X_SQN ||
                         attr_type == SDP_ATTR_SQN || attr_type == SDP_ATTR_CDSC || attr_type == SDP_ATTR_CPAR)) {
        SDP_WARN(sdp_p, "%s Warning: Invalid attribute type for X-cpar/cdsc parameter.", sdp_p->debug_str);
        return sdp_fail_param(sdp_p);
    }
    // These two kinds are accepted on media levels only; this refusal is returned without being
    // counted.
    if (level == SDP_SESSION_LEVEL && (attr_type == SDP_ATTR_RTCP || attr_type == SDP_ATTR_LABEL)) return SDP_INVALID_MEDIA_LEVEL;
    sdp_attr_t *a = sdp_new_attr_record();
    if (a == nullptr) {
        sdp_count_resource(sdp_p);
        return SDP_NO_RESOURCE;
    }
    a->type = attr_type;
    // Only kinds whose default is not all zeros need a case. A capability record also needs its
    // structure at once, because nested attributes are reached through cap_p.
    switch (attr_type) {
    case SDP_ATTR_DIRECTION: a->attr.comediadir.role = SDP_MEDIADIR_ROLE_PASSIVE; break;
    case SDP_ATTR_FMTP: sdp_set_fmtp_add_defaults(&a->attr.fmtp); break;
    case SDP_ATTR_RTPMAP:
    case SDP_ATTR_SPRTMAP: a->attr.transport_map.num_chan = 1; break;
    case SDP_ATTR_X_CAP:
    case SDP_ATTR_CDSC:
        a->attr.cap_p = sdp_alloc_mca();
        if (a->attr.cap_p == nullptr) {
            // cap_p is null here, so the record owns nothing else and needs no sdp_free_attr.
            zpr_free(a);
            sdp_count_resource(sdp_p);
            return SDP_NO_RESOURCE;
        }
        break;
    default: break;
    }
    sdp_result_code_e rc;
    sdp_attr_t **head = sdp_attr_list_for(sdp_p, level, cap_num, &rc);
    if (head == nullptr) {
        sdp_free_attr(a);
        // sdp_find_capability counts an unknown capability itself, so only a bad level is counted
        // here.
        if (cap_num == 0) sdp_count_param(sdp_p);
        return SDP_INVALID_PARAMETER;
    }
    // A single walk both finds the end of the list and counts earlier records of the kind. Adding
    // an rtpmap after ptime, rtpmap, rtpmap leaves same at 2 and gives the new record instance 3.
    uint16_t same = 0;
    for (; *head != nullptr; head = &(*head)->next_p) {
        if ((*head)->type == attr_type) ++same;
    }
    *head = a;
    if (inst_num) *inst_num = (uint16_t)(same + 1);
    SDP_TRACE(sdp_p, "sdp_add_new_attr() level:%d cap_num:%d attr_type:%d inst_num:%d\n", (int)level, (int)cap_num, (int)attr_type,
              (int)(same + 1));
    return SDP_SUCCESS;
}

// Like sdp_find_attr, but a miss is logged and counted. not_found is a format string that must
// take a string and two unsigned numbers, in the order debug_str, level, instance.
sdp_attr_t *sdp_find_attr_or_report(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, sdp_attr_e kind, uint16_t inst_num,
                                    const char *not_found) {
    sdp_attr_t *a = sdp_find_attr(sdp_p, level, cap_num, kind, inst_num);
    if (a == nullptr) {
        SDP_ERROR(sdp_p, not_found, sdp_p->debug_str, (unsigned)level, (unsigned)inst_num);
        sdp_count_param(sdp_p);
    }
    return a;
}

// Returns the inst_num-th record of the kind, counting from 1. In the list ptime, rtpmap, rtpmap
// the second rtpmap is instance 2 although it is the third record. A missing attribute is not
// logged here, which lets callers use this to probe; the pointer stays owned by the list.
sdp_attr_t *sdp_find_attr(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, sdp_attr_e attr_type, uint16_t inst_num) {
    if (inst_num == 0 || sdp_p == nullptr || sdp_p->magic != SDP_MAGIC_NUM) return nullptr;
    sdp_result_code_e rc;
    sdp_attr_t **head = sdp_attr_list_for(sdp_p, level, cap_num, &rc);
    if (head == nullptr) return nullptr;
    uint16_t n = 0;
    for (sdp_attr_t *a = *head; a != nullptr; a = a->next_p) {
        // The counter moves only when the kind matches, because && skips the increment for other
        // records.
        if (a->type == attr_type && ++n == inst_num) return a;
    }
    return nullptr;
}

// Tests only that the instance exists; its value is not examined.
bool sdp_attr_valid(sdp_description_t *sdp_p, sdp_attr_e attr_type, uint16_t level, uint8_t cap_num, uint16_t inst_num) {
    if (!sdp_verify_sdp_ptr(sdp_p)) return false;
    return sdp_find_attr(sdp_p, level, cap_num, attr_type, inst_num) != nullptr;
}

// Selects a list for the counting operations, logging an unknown capability with `fname`.
static sdp_attr_t **sdp_select_list_logged(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, const char *fname,
                                           sdp_result_code_e *rc) {
    sdp_attr_t **head = sdp_attr_list_for(sdp_p, level, cap_num, rc);
    if (head == nullptr) {
        if (cap_num != 0) {
            SDP_ERROR(sdp_p, "%s %s, invalid capability %u at level %u specified.", sdp_p->debug_str, fname, (unsigned)cap_num,
                      (unsigned)level);
            *rc = SDP_INVALID_CAPABILITY;
        } else {
            *rc = SDP_INVALID_PARAMETER;
        }
        sdp_count_param(sdp_p);
    }
    return head;
}

// Hands out the first record of the live list, not a copy, so the records must not be freed by the
// caller. An empty list gives a null *attr_p with SDP_SUCCESS, so the result code is what tells it
// from an unknown level. The description is not verified here and must be valid already.
sdp_result_code_e sdp_find_attr_list(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, sdp_attr_t **attr_p, const char *fname) {
    *attr_p = nullptr;
    sdp_result_code_e rc;
    sdp_attr_t **head = sdp_select_list_logged(sdp_p, level, cap_num, sdp_nn(fname), &rc);
    if (head == nullptr) return rc;
    *attr_p = *head;
    return SDP_SUCCESS;
}

// Counts the records directly in the chosen list. Attributes nested in a capability are counted
// only when cap_num selects that capability.
sdp_result_code_e sdp_get_total_attrs(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, uint16_t *num_attrs) {
    *num_attrs = 0;
    if (!sdp_verify_sdp_ptr(sdp_p)) return SDP_INVALID_SDP_PTR;
    sdp_result_code_e rc;
    sdp_attr_t **head = sdp_select_list_logged(sdp_p, level, cap_num, "get_total_attrs", &rc);
    if (head == nullptr) return rc;
    for (sdp_attr_t *a = *head; a != nullptr; a = a->next_p) ++*num_attrs;
    return SDP_SUCCESS;
}

// The count is also the highest instance number that sdp_find_attr can find for this kind, so
// callers can loop from 1 up to and including it.
sdp_result_code_e sdp_attr_num_instances(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, sdp_attr_e attr_type,
                                         uint16_t *num_attr_inst) {
    *num_attr_inst = 0;
    if (!sdp_verify_sdp_ptr(sdp_p)) return SDP_INVALID_SDP_PTR;
    sdp_result_code_e rc;
    sdp_attr_t **head = sdp_select_list_logged(sdp_p, level, cap_num, "attr_num_instances", &rc);
    if (head == nullptr) return rc;
    for (sdp_attr_t *a = *head; a != nullptr; a = a->next_p) {
        if (a->type == attr_type) ++*num_attr_inst;
    }
    return SDP_SUCCESS;
}

// Turns a position among all records into the kind and per-kind instance that other calls need.
// For ptime, rtpmap, rtpmap, position 3 yields rtpmap with instance 2.
sdp_result_code_e sdp_get_attr_type(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, uint16_t attr_num, sdp_attr_e *p_type,
                                    uint16_t *p_inst_num) {
    *p_type = SDP_ATTR_INVALID;
    *p_inst_num = 0;
    if (!sdp_verify_sdp_ptr(sdp_p)) return SDP_INVALID_SDP_PTR;
    if (attr_num == 0) {
        SDP_ERROR(sdp_p, "%s %s, invalid attr num specified (%u) at level %u", sdp_p->debug_str, "get_attr_type", (unsigned)attr_num,
                  (unsigned)level);
        return sdp_fail_param(sdp_p);
    }
    sdp_result_code_e rc;
    sdp_attr_t **head = sdp_select_list_logged(sdp_p, level, cap_num, "get_attr_type", &rc);
    if (head == nullptr) return rc;
    // Counts records of each kind seen so far, so the instance number is ready when the position
    // is reached, without a second walk.
    uint16_t per_kind[SDP_MAX_ATTR_TYPES] = {};
    uint16_t pos = 0;
    for (sdp_attr_t *a = *head; a != nullptr; a = a->next_p) {
        // The kind indexes the array, so a value outside the table is left out of the counts and
        // reported as instance 0.
        if ((unsigned)a->type < SDP_MAX_ATTR_TYPES) per_kind[a->type]++;
        if (++pos == attr_num) {
            *p_type = a->type;
            *p_inst_num = (unsigned)a->type < SDP_MAX_ATTR_TYPES ? per_kind[a->type] : 0;
            break;
        }
    }
    // A position past the end is not an error: the outputs keep SDP_ATTR_INVALID and 0, and
    // callers have to check for those.
    return SDP_SUCCESS;
}

// --- delete ----------------------------------------------------------------------------------

sdp_result_code_e sdp_delete_attr(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, sdp_attr_e attr_type, uint16_t inst_num) {
    if (!sdp_verify_sdp_ptr(sdp_p)) return SDP_INVALID_SDP_PTR;
    sdp_result_code_e rc;
    sdp_attr_t **head = sdp_attr_list_for(sdp_p, level, cap_num, &rc);
    if (head == nullptr) {
        // Only a bad level is counted here, since an unknown capability is counted during the
        // lookup.
        if (cap_num == 0) sdp_count_param(sdp_p);
        return SDP_INVALID_PARAMETER;
    }
    uint16_t n = 0;
    // pp is the address of the link that leads to the record, so the first record is unlinked in
    // the same way as the others.
    for (sdp_attr_t **pp = head; *pp != nullptr; pp = &(*pp)->next_p) {
        if ((*pp)->type == attr_type && ++n == inst_num) {
            sdp_attr_t *victim = *pp;
            *pp = victim->next_p;
            sdp_free_attr(victim);
            if (level != SDP_SESSION_LEVEL) {
                SDP_TRACE(sdp_p, "sdp_delete_attr() level:%d cap_num:%d attr_type:%d inst_num:%d\n", (int)level, (int)cap_num,
                          (int)attr_type, (int)inst_num);
            }
            return SDP_SUCCESS;
        }
    }
    if (cap_num != 0) {
        SDP_ERROR(sdp_p, "%s Delete X-cpar/cpar attribute (%s) cap_num %u, instance %d not found.", sdp_p->debug_str,
                  sdp_get_attr_name(attr_type), (unsigned)cap_num, (int)inst_num);
    } else {
        SDP_ERROR(sdp_p, "%s Delete attribute (%s) instance %d not found.", sdp_p->debug_str, sdp_get_attr_name(attr_type), (int)inst_num);
    }
    return sdp_fail_param(sdp_p);
}

// Empties the chosen list. With a capability number only the nested attributes go and the
// capability record stays; with 0 the level's capabilities are freed along with their nested
// lists.
sdp_result_code_e sdp_delete_all_attrs(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num) {
    if (!sdp_verify_sdp_ptr(sdp_p)) return SDP_INVALID_SDP_PTR;
    sdp_result_code_e rc;
    sdp_attr_t **head = sdp_attr_list_for(sdp_p, level, cap_num, &rc);
    if (head == nullptr) {
        if (cap_num == 0) sdp_count_param(sdp_p);
        return SDP_INVALID_PARAMETER;
    }
    // The free does not touch the head, so it has to be cleared right after or the list would
    // still lead to freed records.
    sdp_free_attr_list(*head);
    *head = nullptr;
    return SDP_SUCCESS;
}

// The two rtcp flags share the parser of these kinds but say nothing about direction, so they are
// left out and survive the deletion below.
static bool sdp_is_direction_kind(sdp_attr_e t) {
    return t == SDP_ATTR_INACTIVE || t == SDP_ATTR_RECVONLY || t == SDP_ATTR_SENDONLY || t == SDP_ATTR_SENDRECV;
}

// Removes every direction flag in the level's own list, however many there are, and keeps the
// order of the rest: sendonly, ptime, inactive becomes ptime. Flags nested in capabilities are not
// touched.
sdp_result_code_e sdp_delete_all_media_direction_attrs(sdp_description_t *sdp_p, uint16_t level) {
    if (!sdp_verify_sdp_ptr(sdp_p)) return SDP_INVALID_SDP_PTR;
    sdp_result_code_e rc;
    sdp_attr_t **pp = sdp_attr_list_for(sdp_p, level, 0, &rc);
    if (pp == nullptr) return SDP_INVALID_MEDIA_LEVEL;
    while (*pp != nullptr) {
        if (sdp_is_direction_kind((*pp)->type)) {
            // pp stays put after an unlink because its link already leads to the next record;
            // advancing as well would skip that one.
            sdp_attr_t *victim = *pp;
            *pp = victim->next_p;
            sdp_free_attr(victim);
        } else {
            pp = &(*pp)->next_p;
        }
    }
    return SDP_SUCCESS;
}

// --- comparing -------------------------------------------------------------------------------

static bool streq(const char *a, const char *b) { return strcmp(a, b) == 0; }
static bool conn_eq(const sdp_conn_t &a, const sdp_conn_t &b) {
    return a.nettype == b.nettype && a.addrtype == b.addrtype && streq(a.conn_addr, b.conn_addr) && a.is_multicast == b.is_multicast &&
           a.ttl == b.ttl && a.num_of_addresses == b.num_of_addresses;
}
// Compares element by element and trusts n, so callers check or clamp their stored count before
// passing it.
template <typename T>
static bool arr_eq(const T *a, const T *b, unsigned n) {
    for (unsigned i = 0; i < n; ++i) {
        if (!(a[i] == b[i])) return false;
    }
    return true;
}
// Compares the format parameters member by member. A member added to sdp_fmtp_params_t must be
// added here too, or records that differ only in it will compare as equal.
static bool fmtp_eq(const sdp_fmtp_params_t &a, const sdp_fmtp_params_t &b) {
#define F(x) (a.x == b.x)
    return F(payload_type) && F(event_max) && arr_eq(a.event_bits, b.event_bits, SDP_NE_NUM_BMAP_WORDS) && F(format) &&
           F(annexb_present) && F(annexa_present) && F(annexa) && F(annexb) && F(bitrate) && F(mode) && F(qcif) && F(cif) &&
           F(maxbr) && F(sqcif) && F(cif4) && F(cif16) && F(custom_x) && F(custom_y) && F(custom_mpi) && F(par_width) &&
           F(par_height) && F(cpcf) && F(bpp) && F(hrd) && F(profile) && F(level) && F(interlace) &&
           streq(a.profile_level_id, b.profile_level_id) && streq(a.parameter_sets, b.parameter_sets) && F(packetization_mode) &&
           F(level_asymmetry_allowed) && F(interleaving_depth) && F(deint_buf_req) && F(max_don_diff) && F(init_buf_time) &&
           F(max_mbps) && F(max_fs) && F(max_cpb) && F(max_dpb) && F(max_br) && F(redundant_pic_cap) && F(deint_buf_cap) &&
           F(max_rcmd_nalu_size) && F(max_fps) && F(parameter_add) && F(annex_d) && F(annex_f) && F(annex_i) && F(annex_j) &&
           F(annex_t) && F(annex_k) && F(annex_n) && F(annex_p_picture_resize) && F(annex_p_warp) && F(present_flags);
#undef F
}
// The kind says which members carry meaning, and only those are compared, so leftovers in the
// others do not matter. A kind without a case here is equal as soon as the kinds match.
static bool image_value_eq(const sdp_image_attribute_value_t &a, const sdp_image_attribute_value_t &b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
    case SDP_IMAGE_ATTR_NUMBER: return a.min == b.min;
    // The count is range-checked before it bounds the array walk, so two values with the same
    // count outside the range compare as unequal.
    case SDP_IMAGE_ATTR_LIST:
        return a.list_count == b.list_count && a.list_count >= 0 && a.list_count <= SDP_MAX_IMAGE_ATTR_LIST &&
               arr_eq(a.list_values, b.list_values, (unsigned)a.list_count);
    case SDP_IMAGE_ATTR_RANGE: return a.min == b.min && a.max == b.max;
    case SDP_IMAGE_ATTR_STEP_RANGE: return a.min == b.min && a.max == b.max && a.step == b.step;
    default: return true;
    }
}
// Sets are compared position by position, so the same sets in another order are different.
static bool image_list_eq(const sdp_image_attribute_list_t &a, const sdp_image_attribute_list_t &b) {
    if (a.count != b.count) return false;
    for (int i = 0; i < a.count && i < SDP_MAX_IMAGE_ATTR_SETS; ++i) {
        const auto &x = a.sets[i], &y = b.sets[i];
        if (!image_value_eq(x.x, y.x) || !image_value_eq(x.y, y.y) || !image_value_eq(x.par, y.par) || !image_value_eq(x.sar, y.sar) ||
            x.q != y.q)
            return false;
    }
    return true;
}
// Compares the common members first and then the part that fb_msg_type selects. A message type
// without its own case is settled by the common members.
static bool rtcp_fb_eq(const sdp_rtcp_fb_t &a, const sdp_rtcp_fb_t &b) {
    if (a.payload_num != b.payload_num || a.fb_msg_type != b.fb_msg_type || a.combined_flags != b.combined_flags) return false;
    switch (a.fb_msg_type) {
    case SDP_RTCP_FB_ACK:
        return a.param.ack.type == b.param.ack.type && strncmp(a.param.ack.app.app_val, b.param.ack.app.app_val, SDP_MAX_STRING_LEN) == 0;
    case SDP_RTCP_FB_NACK:
        return a.param.nack.type == b.param.nack.type &&
               strncmp(a.param.nack.app.app_val, b.param.nack.app.app_val, SDP_MAX_STRING_LEN) == 0;
    case SDP_RTCP_FB_TRR_INT: return a.param.trr_int.interval_val == b.param.trr_int.interval_val;
    case SDP_RTCP_FB_CCM: {
        const auto &x = a.param.ccm, &y = b.param.ccm;
        // The walk is clamped to the array size, and the && chain compares the two counts first,
        // so n is valid for both sides by the time arr_eq runs.
        unsigned n = x.vbcm.num_h271_payload_type <= SDP_MAX_H271_PAYLOADS ? x.vbcm.num_h271_payload_type : SDP_MAX_H271_PAYLOADS;
        return x.type == y.type && x.tmmbr.session_max_packet_rate_val == y.tmmbr.session_max_packet_rate_val &&
               x.vbcm.num_h271_payload_type == y.vbcm.num_h271_payload_type &&
               arr_eq(x.vbcm.h271_payload_type_val, y.vbcm.h271_payload_type_val, n);
    }
    default: return true;
    }
}

// Compares the values of two records and ignores their place in a list. The switch picks the
// member in which each kind keeps its value, so a new kind needs a case here: without one its
// records reach the default and do not match.
bool sdp_attr_values_equal(const sdp_attr_t *pa, const sdp_attr_t *pb) {
    if (pa->type != pb->type) return false;
    const auto &a = pa->attr;
    const auto &b = pb->attr;
    switch (pa->type) {
    case SDP_ATTR_INACTIVE: case SDP_ATTR_RECVONLY: case SDP_ATTR_SENDONLY: case SDP_ATTR_SENDRECV:
    case SDP_ATTR_RTCP_MUX: case SDP_ATTR_RTCP_RSIZE:
        // These kinds carry no value, so equal types already mean equal attributes.
        return true;
    case SDP_ATTR_EECID: case SDP_ATTR_PTIME: case SDP_ATTR_T38_VERSION: case SDP_ATTR_T38_MAXBITRATE:
    case SDP_ATTR_T38_MAXBUFFER: case SDP_ATTR_T38_MAXDGRAM: case SDP_ATTR_X_SQN: case SDP_ATTR_TC1_PAYLOAD_BYTES:
    case SDP_ATTR_TC1_WINDOW_SIZE: case SDP_ATTR_TC2_PAYLOAD_BYTES: case SDP_ATTR_TC2_WINDOW_SIZE: case SDP_ATTR_RTCP:
    case SDP_ATTR_MID: case SDP_ATTR_SQN: case SDP_ATTR_FRAMERATE: case SDP_ATTR_CONFID: case SDP_ATTR_USERID:
        return a.u32_val == b.u32_val;
    case SDP_ATTR_T38_FILLBITREMOVAL: case SDP_ATTR_T38_TRANSCODINGMMR: case SDP_ATTR_T38_TRANSCODINGJBIG: case SDP_ATTR_TMRGWXID:
        return a.boolean_val == b.boolean_val;
    case SDP_ATTR_BEARER: case SDP_ATTR_CALLED: case SDP_ATTR_CONN_TYPE: case SDP_ATTR_DIALED: case SDP_ATTR_DIALING:
    case SDP_ATTR_FRAMING: case SDP_ATTR_LABEL: case SDP_ATTR_MAXPRATE:
        return streq(a.string_val, b.string_val);
    case SDP_ATTR_RTPMAP: case SDP_ATTR_SPRTMAP:
        return a.transport_map.payload_num == b.transport_map.payload_num && streq(a.transport_map.encname, b.transport_map.encname) &&
               a.transport_map.clockrate == b.transport_map.clockrate && a.transport_map.num_chan == b.transport_map.num_chan;
    case SDP_ATTR_DIRECTION:
        return a.comediadir.role == b.comediadir.role && conn_eq(a.comediadir.conninfo, b.comediadir.conninfo) &&
               a.comediadir.src_port == b.comediadir.src_port;
    case SDP_ATTR_SUBNET:
        return a.subnet.nettype == b.subnet.nettype && a.subnet.addrtype == b.subnet.addrtype && streq(a.subnet.addr, b.subnet.addr) &&
               a.subnet.prefix == b.subnet.prefix;
    case SDP_ATTR_T38_RATEMGMT: return a.t38ratemgmt == b.t38ratemgmt;
    case SDP_ATTR_T38_UDPEC: return a.t38udpec == b.t38udpec;
    case SDP_ATTR_RTR: return a.rtr.confirm == b.rtr.confirm;
    case SDP_ATTR_SILENCESUPP: {
        const auto &x = a.silencesupp, &y = b.silencesupp;
        return x.enabled == y.enabled && x.timer_null == y.timer_null && x.timer == y.timer && x.pref == y.pref && x.siduse == y.siduse &&
               x.fxnslevel_null == y.fxnslevel_null && x.fxnslevel == y.fxnslevel;
    }
    case SDP_ATTR_MPTIME:
        // Equal counts are not enough; the count must also lie within the array before it is used
        // as the loop bound. The group, content, floorctrl, floorid and X-pc-codec cases follow
        // the same pattern.
        return a.mptime.num_intervals == b.mptime.num_intervals && a.mptime.num_intervals <= SDP_MAX_PAYLOAD_TYPES &&
               arr_eq(a.mptime.intervals, b.mptime.intervals, a.mptime.num_intervals);
    case SDP_ATTR_X_SIDIN: return streq(a.stream_data.x_sidin, b.stream_data.x_sidin);
    case SDP_ATTR_X_SIDOUT: return streq(a.stream_data.x_sidout, b.stream_data.x_sidout);
    case SDP_ATTR_X_CONFID: return streq(a.stream_data.x_confid, b.stream_data.x_confid);
    case SDP_ATTR_GROUP:
        return a.stream_data.group_attr == b.stream_data.group_attr && a.stream_data.num_group_id == b.stream_data.num_group_id &&
               a.stream_data.num_group_id <= SDP_MAX_GROUP_IDS && arr_eq(a.stream_data.group_id, b.stream_data.group_id, a.stream_data.num_group_id);
    case SDP_ATTR_SOURCE_FILTER: {
        const auto &x = a.source_filter, &y = b.source_filter;
        if (x.mode != y.mode || x.nettype != y.nettype || x.addrtype != y.addrtype || !streq(x.dest_addr, y.dest_addr) ||
            x.num_src_addr != y.num_src_addr)
            return false;
        // Here the walk is cut off at the array size, and the addresses must match in the same
        // order.
        for (unsigned i = 0; i < x.num_src_addr && i < SDP_MAX_SRC_ADDR_LIST; ++i) {
            if (!streq(x.src_list[i], y.src_list[i])) return false;
        }
        return true;
    }
    case SDP_ATTR_RTCP_UNICAST: return a.rtcp_unicast == b.rtcp_unicast;
    case SDP_ATTR_FMTP: return fmtp_eq(a.fmtp, b.fmtp);
    case SDP_ATTR_IMAGEATTR:
        return a.image_attr.payload_type == b.image_attr.payload_type && image_list_eq(a.image_attr.send, b.image_attr.send) &&
               image_list_eq(a.image_attr.recv, b.image_attr.recv);
    case SDP_ATTR_RTCP_FB: return rtcp_fb_eq(a.rtcp_fb, b.rtcp_fb);
    case SDP_ATTR_FLOORCTRL:
        return a.floorctrl.num_floorctrl_role == b.floorctrl.num_floorctrl_role && a.floorctrl.num_floorctrl_role <= SDP_MAX_FLOORCTRL_ROLES &&
               arr_eq(a.floorctrl.role, b.floorctrl.role, a.floorctrl.num_floorctrl_role);
    case SDP_ATTR_CONTENT:
        return a.content.num_content_type == b.content.num_content_type && a.content.num_content_type <= SDP_MAX_CONTENT_TYPES &&
               arr_eq(a.content.type, b.content.type, a.content.num_content_type);
    case SDP_ATTR_FLOORID:
        return a.floorid.floor_id == b.floorid.floor_id && a.floorid.associate_mstream == b.floorid.associate_mstream &&
               a.floorid.num_associate_mstream == b.floorid.num_associate_mstream &&
               a.floorid.num_associate_mstream <= SDP_MAX_MEDIA_STREAMS &&
               arr_eq(a.floorid.mstream, b.floorid.mstream, a.floorid.num_associate_mstream);
    case SDP_ATTR_SETUP: return a.setup.role == b.setup.role;
    case SDP_ATTR_CONNECTION: return a.connection.type == b.connection.type;
    case SDP_ATTR_SRTP_CONTEXT: case SDP_ATTR_SDESCRIPTIONS: {
        const auto &x = a.srtp_context, &y = b.srtp_context;
        return x.tag == y.tag && x.selection_flags == y.selection_flags && x.crypto_suite == y.crypto_suite &&
               arr_eq(x.key, y.key, SDP_SRTP_MAX_KEY_SIZE_BYTES) && arr_eq(x.salt, y.salt, SDP_SRTP_MAX_SALT_SIZE_BYTES) &&
               x.key_size == y.key_size && x.salt_size == y.salt_size && strncmp(x.lifetime, y.lifetime, sizeof x.lifetime) == 0 &&
               strncmp(x.mki, y.mki, sizeof x.mki) == 0 && x.mki_size == y.mki_size &&
               x.session_parameters == y.session_parameters && x.unencrypted_srtcp == y.unencrypted_srtcp;
    }
    case SDP_ATTR_QOS: case SDP_ATTR_SECURE: case SDP_ATTR_X_PC_QOS: case SDP_ATTR_X_QOS:
        return a.qos.strength == b.qos.strength && a.qos.direction == b.qos.direction && a.qos.confirm == b.qos.confirm;
    case SDP_ATTR_CURR:
        return a.curr.type == b.curr.type && a.curr.status_type == b.curr.status_type && a.curr.direction == b.curr.direction;
    case SDP_ATTR_DES:
        return a.des.type == b.des.type && a.des.strength == b.des.strength && a.des.status_type == b.des.status_type &&
               a.des.direction == b.des.direction;
    case SDP_ATTR_CONF:
        return a.conf.type == b.conf.type && a.conf.status_type == b.conf.status_type && a.conf.direction == b.conf.direction;
    case SDP_ATTR_X_CAP: case SDP_ATTR_CDSC: return a.cap_p == b.cap_p;
    case SDP_ATTR_X_PC_CODEC:
        return a.pccodec.num_payloads == b.pccodec.num_payloads && a.pccodec.num_payloads <= SDP_MAX_PAYLOAD_TYPES &&
               arr_eq(a.pccodec.payload_type, b.pccodec.payload_type, a.pccodec.num_payloads);
    // Covers kinds without a case, such as X-cpar and cpar.
    default: return false;
    }
}

// Finds the first attribute in the other description, at the same level and capability number,
// whose value equals the given one. Instance numbers may differ: instance 1 here can match
// instance 3 there. *other_inst is written only on success, and "not there" is reported as
// SDP_FAILURE.
static sdp_result_code_e sdp_find_equal_in_other(sdp_description_t *sdp_p, sdp_description_t *other_sdp_p, uint16_t level,
                                                 uint8_t cap_num, sdp_attr_e attr_type, uint16_t inst_num, uint16_t *other_inst) {
    if (!sdp_verify_sdp_ptr(sdp_p) || !sdp_verify_sdp_ptr(other_sdp_p)) return SDP_INVALID_PARAMETER;
    sdp_attr_t *mine = sdp_find_attr(sdp_p, level, cap_num, attr_type, inst_num);
    if (mine == nullptr) return SDP_FAILURE;
    uint16_t count = 0;
    // The count comes from the other list because that is the one being searched; it makes the
    // last instance tried a valid one.
    if (sdp_attr_num_instances(other_sdp_p, level, cap_num, attr_type, &count) != SDP_SUCCESS) return SDP_FAILURE;
    for (uint16_t i = 1; i <= count; ++i) {
        sdp_attr_t *theirs = sdp_find_attr(other_sdp_p, level, cap_num, attr_type, i);
        if (theirs != nullptr && sdp_attr_values_equal(mine, theirs)) {
            *other_inst = i;
            return SDP_SUCCESS;
        }
    }
    return SDP_FAILURE;
}

// Answers only whether an equal attribute exists; the matching instance number goes to the trace
// and is not returned.
sdp_result_code_e sdp_find_this_attr_inst_in_other_sdp_buf(sdp_description_t *sdp_p, sdp_description_t *other_sdp_p, uint16_t level,
                                                            uint8_t cap_num, sdp_attr_e attr_type, uint16_t inst_num) {
    uint16_t other = 0;
    sdp_result_code_e rc = sdp_find_equal_in_other(sdp_p, other_sdp_p, level, cap_num, attr_type, inst_num, &other);
    if (rc == SDP_SUCCESS) {
        SDP_TRACE(sdp_p,
                  "sdp_find_this_attr_inst_in_other_sdp_buf() FOUND MATCH for level:%d cap_num:%d attr_type:%d this[inst_num:%d] "
                  "other[inst_num:%d] \n",
                  (int)level, (int)cap_num, (int)attr_type, (int)inst_num, (int)other);
    }
    return rc;
}

// Changes other_sdp_p and leaves sdp_p alone. Only the first equal instance is removed, so further
// duplicates stay until the call is repeated.
sdp_result_code_e sdp_delete_this_attr_inst_in_other_sdp_buf(sdp_description_t *sdp_p, sdp_description_t *other_sdp_p, uint16_t level,
                                                              uint8_t cap_num, sdp_attr_e attr_type, uint16_t inst_num) {
    uint16_t other = 0;
    sdp_result_code_e rc = sdp_find_equal_in_other(sdp_p, other_sdp_p, level, cap_num, attr_type, inst_num, &other);
    if (rc != SDP_SUCCESS) return rc;
    SDP_TRACE(sdp_p,
              "sdp_delete_this_attr_inst_in_other_sdp_buf() FOUND MATCH for level:%d cap_num:%d attr_type:%d this[inst_num:%d] DELETE "
              "other[inst_num:%d] \n",
              (int)level, (int)cap_num, (int)attr_type, (int)inst_num, (int)other);
    // The number found is still right because nothing has changed the other list since the search.
    return sdp_delete_attr(other_sdp_p, level, cap_num, attr_type, other);
}

// --- queries ---------------------------------------------------------------------------------

sdp_direction_e sdp_get_media_direction(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num) {
    if (!sdp_verify_sdp_ptr(sdp_p)) return SDP_DIRECTION_SENDRECV;
    if (cap_num != 0) {
        SDP_WARN(sdp_p, "%s Warning: Invalid cap_num for media direction.", sdp_p->debug_str);
        return SDP_DIRECTION_SENDRECV;
    }
    sdp_result_code_e rc;
    sdp_attr_t **head = sdp_attr_list_for(sdp_p, level, 0, &rc);
    if (head == nullptr) return SDP_DIRECTION_SENDRECV;
    sdp_direction_e dir = SDP_DIRECTION_SENDRECV;
    // The walk does not stop at a match, so the last flag wins: sendonly followed by inactive
    // yields inactive.
    for (sdp_attr_t *a = *head; a != nullptr; a = a->next_p) {
        switch (a->type) {
        case SDP_ATTR_INACTIVE: dir = SDP_DIRECTION_INACTIVE; break;
        case SDP_ATTR_SENDONLY: dir = SDP_DIRECTION_SENDONLY; break;
        case SDP_ATTR_RECVONLY: dir = SDP_DIRECTION_RECVONLY; break;
        case SDP_ATTR_SENDRECV: dir = SDP_DIRECTION_SENDRECV; break;
        default: break;
        }
    }
    return dir;
}

// Accepts a payload type only if it lies in RTP's dynamic range, 96 to 127, and is also listed on
// the media line. Type 0 is refused even when the line offers it.
bool sdp_media_dynamic_payload_valid(sdp_description_t *sdp_p, uint16_t payload_type, uint16_t m_line) {
    if (!sdp_verify_sdp_ptr(sdp_p) || payload_type < 96 || payload_type > 127) return false;
    uint16_t n = sdp_get_media_num_payload_types(sdp_p, m_line);
    // Payload positions on a media line are numbered from 1, so the last valid index equals the
    // count.
    for (uint16_t i = 1; i <= n; ++i) {
        sdp_payload_ind_e ind;
        if (sdp_get_media_payload_type(sdp_p, m_line, i, &ind) == payload_type) return true;
    }
    return false;
}

// --- the a= line -----------------------------------------------------------------------------

sdp_attr_t **sdp_attr_list_end(sdp_description_t *sdp_p, uint16_t level) {
    sdp_attr_t **link;
    if (level == SDP_SESSION_LEVEL) {
        link = &sdp_p->sess_attrs_p;
    } else {
        sdp_mca_t *m = sdp_find_media_level(sdp_p, level);
        if (m == nullptr) return nullptr;
        link = &m->media_attrs_p;
    }
    while (*link != nullptr) link = &(*link)->next_p;
    return link;
}

// Parses a single line and walks the list for its end on each call. A caller with many lines for
// one level can keep its own link and use sdp_parse_attribute_at, which avoids the repeated walk.
sdp_result_code_e sdp_parse_attribute(sdp_description_t *sdp_p, uint16_t level, const char *ptr) {
    sdp_attr_t **link = sdp_attr_list_end(sdp_p, level);
    if (link == nullptr) return SDP_FAILURE;
    return sdp_parse_attribute_at(sdp_p, &link, ptr);
}

// Parses the text that follows "a=" and appends the record at *link, which is then moved on to the
// new end. An unknown name or a value its parser rejects drops the line but still returns
// SDP_SUCCESS, so one bad attribute does not stop the description. An empty name or a failed
// allocation is returned as an error.
sdp_result_code_e sdp_parse_attribute_at(sdp_description_t *sdp_p, sdp_attr_t ***link, const char *ptr) {
    // The name is matched where it stands: no copy, and no record for a name we do not know.
    const char *name;
    const char *name_end = sdp_token_span(ptr, SDP_DELIM_COLON_BLANK, &name);
    if (name_end == name) {
        SDP_ERROR(sdp_p, "%s No attribute type specified, parse failed.", sdp_p->debug_str);
        return sdp_fail_param(sdp_p);
    }
    // For "ptime:20" the length is 5 and ptr moves from the colon to "20", which is what the value
    // parser receives.
    const size_t name_len = (size_t)(name_end - name);
    ptr = name_end;
    // A flag such as "sendrecv" has no colon, so ptr then stays where the name ended.
    if (*ptr == ':') ++ptr;
    const sdp_attr_e kind = sdp_attr_lookup(name, name_len);
    if (kind == SDP_ATTR_INVALID) {
        // An overlong name is reported by its length and the limit instead of being printed in the
        // warning.
        if (name_len > SDP_MAX_STRING_LEN) {
            sdp_log_refused_text(sdp_p, "attribute name", name_len, SDP_MAX_STRING_LEN);
        } else {
            SDP_WARN(sdp_p, "%s Warning: Unrecognized attribute (%.*s) ", sdp_p->debug_str, (int)name_len, name);
        }
        return SDP_SUCCESS;
    }
    sdp_attr_t *a = sdp_new_attr_record();
    if (a == nullptr) {
        sdp_count_resource(sdp_p);
        return SDP_NO_RESOURCE;
    }
    // Must be set before parsing: the shared parsers take the attribute name from it, and
    // sdp_free_attr uses it to find owned memory if the parse fails.
    a->type = kind;
    if (sdp_attr[kind].parse_func(sdp_p, a, ptr) != SDP_SUCCESS) {
        // The record is not in a list yet, so freeing it needs no unlinking.
        sdp_free_attr(a);
        return SDP_SUCCESS;
    }
    // A parameter line's record was re-typed and filed under its capability by its parser.
    if (kind == SDP_ATTR_X_CPAR || kind == SDP_ATTR_CPAR) return SDP_SUCCESS;
    // The address of this field becomes the new end of the list, and the end must read as null.
    a->next_p = nullptr;
    while (**link != nullptr) *link = &(**link)->next_p;  // the caller's end is only a hint
    **link = a;
    *link = &a->next_p;
    return SDP_SUCCESS;
}

// Writes a level's lines in list order and moves *bufp past them. The only failure returned is an
// unknown level; running out of room is recorded in sdp_p->build_overflow, and a builder's failure
// costs just its trace line.
sdp_result_code_e sdp_build_attribute(sdp_description_t *sdp_p, uint16_t level, char **bufp, uint16_t len) {
    sdp_attr_t *list;
    if (level == SDP_SESSION_LEVEL) {
        list = sdp_p->sess_attrs_p;
    } else {
        sdp_mca_t *m = sdp_find_media_level(sdp_p, level);
        if (m == nullptr) return SDP_FAILURE;
        list = m->media_attrs_p;
    }
    // Fixed before the loop because *bufp moves while lines are written.
    char *end = *bufp + len;
    // Reset before the walk so that each level starts numbering its capabilities from 1 again.
    sdp_p->cur_cap_num = 1;
    for (sdp_attr_t *a = list; a != nullptr; a = a->next_p) {
        // The type indexes the table of builders, so a record with a value outside it is skipped.
        if ((unsigned)a->type >= SDP_MAX_ATTR_TYPES) {
            SDP_WARN(sdp_p, "%s Invalid attribute type to build (%u)", sdp_p->debug_str, (unsigned)a->type);
            continue;
        }
        // Recomputed for each record from what has been used: with len 100 and 30 bytes written,
        // the next builder gets 70. Once the buffer is full it gets 0.
        uint16_t room = *bufp < end ? (uint16_t)(end - *bufp) : 0;
        // The loop goes on after this, so the flag is what tells the caller that the output is
        // incomplete.
        if (room == 0) sdp_p->build_overflow = true;
        if (sdp_attr[a->type].build_func(sdp_p, a, bufp, room) == SDP_SUCCESS && *bufp < end) {
            SDP_TRACE(sdp_p, "%s Built a=%s attribute line", sdp_p->debug_str, sdp_get_attr_name(a->type));
        }
    }
    return SDP_SUCCESS;
}
