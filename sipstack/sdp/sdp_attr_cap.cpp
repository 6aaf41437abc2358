// Capability declarations: cdsc with cpar (RFC 3407), the older X-cap with X-cpar, and
// X-pc-codec. Each payload type of a capability is one capability number; parameter lines carry
// ordinary attributes that belong to the capability parsed last.
#include <cstring>

#include "sipstack/sdp/sdp_private.h"

// The level whose attributes are being parsed: the last media level, or the session level.
static uint16_t sdp_current_parse_level(sdp_description_t *sdp_p) {
    // Media levels are numbered from 1 in the order they were parsed, so the count is also the
    // number of the last one: with two media sections so far, attributes belong to level 2.
    return sdp_p->mca_count == 0 ? (uint16_t)SDP_SESSION_LEVEL : sdp_p->mca_count;
}

// Builds the capability in a block of its own and hands it to the attribute after the whole line
// has been accepted. Up to that point each refusal frees the block, so the record never holds a
// half-filled capability. cap_valid and last_cap_inst are the link to sdp_parse_attr_cpar, which
// uses them to find the capability its line belongs to.
sdp_result_code_e sdp_parse_attr_cap(sdp_description_t *sdp_p, sdp_attr_t *attr_p, const char *ptr) {
    const char *name = sdp_get_attr_name(attr_p->type);
    // Cleared before anything can fail, because the builder and sdp_cap_record take a null cap_p
    // as the sign that there is no capability.
    attr_p->attr.cap_p = nullptr;
    // Dropped up front and raised again on success. Without this, parameter lines after a refused
    // capability would be attached to the one before it.
    sdp_p->cap_valid = 0;
    sdp_mca_t *cap = sdp_alloc_mca();
    if (cap == nullptr) {
        sdp_count_resource(sdp_p);
        return SDP_NO_RESOURCE;
    }
    // A null message: the field reader has logged the refusal already.
    auto fail = [&](const char *msg, const char *arg) {
        if (msg != nullptr) SDP_WARN(sdp_p, msg, sdp_p->debug_str, arg);
        // Frees the block and what hangs from it, so this must not run once attr_p->attr.cap_p
        // points to it.
        sdp_free_attr_list(cap->media_attrs_p);
        zpr_free(cap);
        return sdp_fail_param(sdp_p);
    };
    sdp_result_code_e r;
    // The capability number has to be present and readable, but its value is dropped. Numbers are
    // worked out from the order of the lines and their payload counts, both in sdp_first_cap_num
    // and when building.
    sdp_getnextnumtok(ptr, &ptr, SDP_DELIM_SLASH_BLANK, &r);
    if (r != SDP_SUCCESS) return fail("%s Warning: Capability not specified for %s, unable to parse.", name);
    char tok[SDP_MAX_STRING_LEN + 1];
    ptr = sdp_getnextfieldtok(sdp_p, "capability media type", ptr, tok, sizeof tok, SDP_DELIM_BLANK, &r);
    // Tested ahead of the general check, which would catch this code as well and log a second,
    // misleading message about an absent media type.
    if (r == SDP_INVALID_PARAMETER) return fail(nullptr, nullptr);
    if (r != SDP_SUCCESS) return fail("%s No media type specified for %s attribute, unable to parse.", name);
    // The index in the name table is used directly as the enum value, so the table and sdp_media_e
    // must keep the same order. A negative index means that the name is unknown.
    int media = sdp_name_lookup(tok, sdp_media, SDP_MAX_MEDIA_TYPES);
    if (media < 0) return fail("%s Warning: Media type unsupported (%s).", tok);
    cap->media = (sdp_media_e)media;
    ptr = sdp_getnextfieldtok(sdp_p, "capability transport", ptr, tok, sizeof tok, SDP_DELIM_BLANK, &r);
    if (r == SDP_INVALID_PARAMETER) return fail(nullptr, nullptr);
    if (r != SDP_SUCCESS) return fail("%s No transport protocol type specified, unable to parse.%s", "");
    int transport = sdp_name_lookup(tok, sdp_transport, SDP_MAX_TRANSPORT_TYPES);
    if (transport < 0) return fail("%s Warning: Transport protocol type unsupported (%s).", tok);
    // Refused before the payload list is read, so no AAL2 transport gets into a capability by way
    // of parsing.
    if (sdp_is_aal2((sdp_transport_e)transport)) return fail("%s Warning: AAL2 profiles unsupported with %s attributes.", name);
    cap->transport = (sdp_transport_e)transport;
    sdp_parse_payload_types(sdp_p, cap, ptr);
    // sdp_parse_payload_types gives no status that is looked at here; an empty list is how its
    // failure shows.
    if (cap->num_payloads == 0) return fail("%s Warning: No payload types specified for %s.", name);
    // The attribute takes over the block here. The steps that follow can't fail, so the free in
    // the lambda can't hit a block that is in use.
    attr_p->attr.cap_p = cap;
    sdp_p->cap_valid = 1;
    // Advances for accepted lines alone. sdp_parse_attr_cpar uses the number as an instance within
    // the current level, so it has to stay in step with the records that sdp_find_attr counts
    // there.
    sdp_p->last_cap_inst++;
    SDP_TRACE(sdp_p, "%s Parsed %s media type %s, Transport %s, Num payloads %u", sdp_p->debug_str, name, sdp_get_media_name(cap->media),
              sdp_get_transport_name(cap->transport), (unsigned)cap->num_payloads);
    return SDP_SUCCESS;
}

// Turns the parameter record into the attribute it carries: the type is replaced, the attribute's
// own parser fills the record, and the record is then appended to the capability. A line such as
// a=cpar: a=fmtp:... thus ends up as an fmtp record in the capability's list. On success the
// capability's list holds the record, so the caller must not link it into the level's list or free
// it.
sdp_result_code_e sdp_parse_attr_cpar(sdp_description_t *sdp_p, sdp_attr_t *attr_p, const char *ptr) {
    const char *name = sdp_get_attr_name(attr_p->type);
    // Each parameter form goes with one capability form: cpar with cdsc, and X-cpar with X-cap.
    sdp_attr_e cap_kind = attr_p->type == SDP_ATTR_CPAR ? SDP_ATTR_CDSC : SDP_ATTR_X_CAP;
    auto fail = [&](const char *msg, const char *a1, const char *a2) {
        SDP_WARN(sdp_p, msg, sdp_p->debug_str, a1, a2);
        return sdp_fail_param(sdp_p);
    };
    const char *no_prior = "%s Warning: %s attribute specified with no prior %s attribute";
    // Refuses the line both when no capability came before it and when the latest one was
    // rejected.
    if (!sdp_p->cap_valid) return fail(no_prior, name, sdp_get_attr_name(cap_kind));
    // Capability number 0 selects the level's own attributes, which is where the capability lines
    // themselves are kept.
    sdp_attr_t *cap = sdp_find_attr(sdp_p, sdp_current_parse_level(sdp_p), 0, cap_kind, sdp_p->last_cap_inst);
    if (cap == nullptr || cap->attr.cap_p == nullptr) return fail(no_prior, name, sdp_get_attr_name(cap_kind));
    char tok[SDP_MAX_STRING_LEN + 1];
    sdp_result_code_e r;
    ptr = sdp_getnextstrtok(ptr, tok, sizeof tok, SDP_DELIM_EQUALS_BLANK, &r);
    if (r != SDP_SUCCESS || strcmp(tok, "a") != 0) return fail("%s Warning: Invalid token type (%s) in %s attribute, unable to parse", tok, name);
    // The token reader stops at the delimiter without passing it. A blank may have ended the token
    // instead, so the equals sign is skipped only if it is there; the colon below is treated the
    // same way.
    if (*ptr == '=') ++ptr;
    ptr = sdp_getnextstrtok(ptr, tok, sizeof tok, SDP_DELIM_COLON_BLANK, &r);
    if (r != SDP_SUCCESS) {
        SDP_ERROR(sdp_p, "%s No attribute type specified for %s attribute, unable to parse.", sdp_p->debug_str, name);
        return sdp_fail_param(sdp_p);
    }
    if (*ptr == ':') ++ptr;
    const int kind = sdp_attr_lookup(tok, strlen(tok));
    if (kind == SDP_ATTR_INVALID) return fail("%s Warning: Unrecognized attribute (%s) for %s attribute, unable to parse.", tok, name);
    // Keeps capabilities one level deep. A cpar inside a cpar would come back into this function
    // once per nesting, and a capability inside a capability would change cap_valid and
    // last_cap_inst halfway through. Sequence numbers are refused here too.
    if (kind == SDP_ATTR_X_CAP || kind == SDP_ATTR_X_CPAR || kind == SDP_ATTR_X_SQN || kind == SDP_ATTR_SQN || kind == SDP_ATTR_CDSC ||
        kind == SDP_ATTR_CPAR)
        return fail("%s Warning: Invalid attribute (%s) for %s attribute, unable to parse.", tok, name);
    // Has to be set before the parser runs, since parsers read the type from the record, for
    // example to name the attribute in their messages.
    attr_p->type = (sdp_attr_e)kind;
    sdp_result_code_e rc = sdp_attr[kind].parse_func(sdp_p, attr_p, ptr);
    // The record isn't linked yet, so it stays with the caller, though its type is already the
    // inner one. cap_valid is untouched, so the next parameter line can still join the same
    // capability.
    if (rc != SDP_SUCCESS) return rc;
    // Walks the links themselves instead of the records, so an empty list needs no special case.
    // Appending at the end keeps the order of the lines, which the builder then repeats.
    sdp_attr_t **tail = &cap->attr.cap_p->media_attrs_p;
    while (*tail) tail = &(*tail)->next_p;
    // Ends the list at this record; a link left over from elsewhere would pull foreign records
    // into the capability.
    attr_p->next_p = nullptr;
    *tail = attr_p;
    return SDP_SUCCESS;
}

// Writes the capability line and then one parameter line for each attribute it carries. A
// capability that can't be written is logged, counted and left out, and the answer is still
// SDP_SUCCESS, so one bad record doesn't stop the rest of the description from being built.
sdp_result_code_e sdp_build_attr_cap(sdp_description_t *sdp_p, sdp_attr_t *attr_p, char **bufp, uint16_t len) {
    const char *name = sdp_get_attr_name(attr_p->type);
    const sdp_mca_t *cap = attr_p->attr.cap_p;
    if (cap == nullptr) {
        SDP_WARN(sdp_p, "%s Invalid %s attribute, unable to build.", sdp_p->debug_str, name);
        sdp_count_param(sdp_p);
        return SDP_SUCCESS;
    }
    // Both values index name tables, and the setters store what they are given, SDP_MEDIA_INVALID
    // included. The cast to unsigned turns a negative value into a large one, so a single
    // comparison covers both ends.
    if ((unsigned)cap->media >= SDP_MAX_MEDIA_TYPES || (unsigned)cap->transport >= SDP_MAX_TRANSPORT_TYPES) {
        SDP_WARN(sdp_p, "%s Media or transport type invalid for %s attribute, unable to build.", sdp_p->debug_str, name);
        sdp_count_param(sdp_p);
        return SDP_SUCCESS;
    }
    // Fixed once, because sdp_append moves *bufp forward; adding len to the moved pointer later
    // would point past the buffer.
    char *end = *bufp + len;
    sdp_append(sdp_p, bufp, end, "a=%s: %u %s %s", name, (unsigned)sdp_p->cur_cap_num, sdp_get_media_name(cap->media),
               sdp_get_transport_name(cap->transport));
    for (uint16_t i = 0; i < cap->num_payloads && i < SDP_MAX_PAYLOAD_TYPES; ++i) {
        // The indicator tells how to read the stored number: as an enum value that is written by
        // name, or as the payload type itself.
        if (cap->payload_indicator[i] == SDP_PAYLOAD_ENUM)
            sdp_append(sdp_p, bufp, end, " %s", sdp_get_payload_name((sdp_payload_e)cap->payload_type[i]));
        else
            sdp_append(sdp_p, bufp, end, " %u", (unsigned)cap->payload_type[i]);
    }
    sdp_append(sdp_p, bufp, end, "\r\n");
    // Each payload type uses up one capability number. A line written with number 1 and three
    // payload types takes 1, 2 and 3, so the next capability gets 4.
    sdp_p->cur_cap_num = (uint16_t)(sdp_p->cur_cap_num + cap->num_payloads);
    sdp_p->last_cap_type = attr_p->type;
    // The capability's parameter lines, each carrying its attribute's own line.
    const char *par = sdp_p->last_cap_type == SDP_ATTR_CDSC ? "cpar" : "X-cpar";
    for (sdp_attr_t *a = cap->media_attrs_p; a != nullptr; a = a->next_p) {
        // The range check comes first because the type indexes sdp_attr below. Capability and
        // parameter kinds are skipped so that building can't call itself through the table; the
        // remaining attributes are still written.
        if ((unsigned)a->type >= SDP_MAX_ATTR_TYPES || a->type == SDP_ATTR_X_CPAR || a->type == SDP_ATTR_CPAR ||
            a->type == SDP_ATTR_X_CAP || a->type == SDP_ATTR_CDSC) {
            buginf("%s Invalid attribute type to build (%u)", sdp_p->debug_str, (unsigned)a->type);
            continue;
        }
        // Remembers where the prefix begins. The prefix goes out before the attribute's builder
        // has had its say, so a failed builder would otherwise leave a bare a=cpar: in the text.
        char *start = *bufp;
        sdp_append(sdp_p, bufp, end, "a=%s: ", par);
        // Worked out again for each line, since earlier lines have used up space. The difference
        // can't exceed len, so it fits 16 bits, and a full buffer gives 0 instead of a negative
        // number wrapped to a large one.
        uint16_t room = *bufp < end ? (uint16_t)(end - *bufp) : 0;
        if (sdp_attr[a->type].build_func(sdp_p, a, bufp, room) != SDP_SUCCESS) {
            sdp_rewind(bufp, start);
            continue;
        }
        SDP_TRACE(sdp_p, "%s Built %s a=%s attribute line", sdp_p->debug_str, par, sdp_get_attr_name(a->type));
    }
    return SDP_SUCCESS;
}

// A parameter record that was added straight to a level has no capability to follow: it is
// written nowhere (and never re-enters the capability builder).
sdp_result_code_e sdp_build_attr_cpar(sdp_description_t *, sdp_attr_t *, char **, uint16_t) { return SDP_SUCCESS; }

// Collects numbers until the text runs out or the array is full. SDP_MAX_PAYLOAD_TYPES bounds the
// loop, so payload types beyond it are left unread and the line is still accepted.
sdp_result_code_e sdp_parse_attr_pc_codec(sdp_description_t *sdp_p, sdp_attr_t *attr_p, const char *ptr) {
    sdp_pccodec_t &c = attr_p->attr.pccodec;
    c.num_payloads = 0;
    sdp_result_code_e r;
    while (c.num_payloads < SDP_MAX_PAYLOAD_TYPES) {
        // The limit of 0xFFFF makes the later cast to 16 bits lossless: 65535 is stored as it
        // stands, and 65536 is refused instead of turning into 0.
        uint32_t v = sdp_getnextfieldnum(sdp_p, "payload type", ptr, &ptr, SDP_DELIM_BLANK, 0xFFFF, &r);
        // A number that was refused fails the whole line, while another unsuccessful code just
        // means that there are no more tokens.
        if (r == SDP_INVALID_PARAMETER) return sdp_fail_param(sdp_p);
        if (r != SDP_SUCCESS) break;
        c.payload_type[c.num_payloads++] = (uint16_t)v;
    }
    if (c.num_payloads == 0) {
        SDP_WARN(sdp_p, "%s Warning: No payloads specified for %s attr.", sdp_p->debug_str, sdp_get_attr_name(attr_p->type));
        return sdp_fail_param(sdp_p);
    }
    return SDP_SUCCESS;
}
sdp_result_code_e sdp_build_attr_pc_codec(sdp_description_t *sdp_p, sdp_attr_t *attr_p, char **bufp, uint16_t len) {
    const sdp_pccodec_t &c = attr_p->attr.pccodec;
    char *end = *bufp + len;
    sdp_append(sdp_p, bufp, end, "a=%s: ", sdp_get_attr_name(attr_p->type));
    // Puts a blank after every number, the last one included, so payload types 0 and 8 give "0 8 "
    // before the line end.
    for (uint16_t i = 0; i < c.num_payloads && i < SDP_MAX_PAYLOAD_TYPES; ++i) sdp_append(sdp_p, bufp, end, "%u ", (unsigned)c.payload_type[i]);
    sdp_append(sdp_p, bufp, end, "\r\n");
    return SDP_SUCCESS;
}

// --- lookups and accessors ---

static uint16_t sdp_first_cap_num(sdp_description_t *sdp_p, uint16_t level, uint16_t inst_num, sdp_attr_e kind, const char *msg) {
    if (!sdp_verify_sdp_ptr(sdp_p)) return 0;
    sdp_result_code_e rc;
    sdp_attr_t **head = sdp_attr_list_for(sdp_p, level, 0, &rc);
    if (head == nullptr) {
        sdp_count_param(sdp_p);
        return 0;
    }
    uint16_t num = 1, n = 0;
    for (sdp_attr_t *a = *head; a != nullptr; a = a->next_p) {
        if (a->type != kind) continue;
        // Returns before the instance's own payload types are added, which makes the result its
        // first number and not the one after its last. Instances count from 1, so a request for 0
        // finds nothing.
        if (++n == inst_num) return num;
        // A record without a capability still counts as an instance but uses up no numbers.
        if (a->attr.cap_p) num = (uint16_t)(num + a->attr.cap_p->num_payloads);
    }
    SDP_ERROR(sdp_p, msg, sdp_p->debug_str, (unsigned)level, (unsigned)inst_num);
    sdp_count_param(sdp_p);
    return 0;
}
uint16_t sdp_attr_get_xcap_first_cap_num(sdp_description_t *sdp_p, uint16_t level, uint16_t inst_num) {
    return sdp_first_cap_num(sdp_p, level, inst_num, SDP_ATTR_X_CAP, "%s X-cap attribute, level %u instance %u not found.");
}
uint16_t sdp_attr_get_cdsc_first_cap_num(sdp_description_t *sdp_p, uint16_t level, uint16_t inst_num) {
    return sdp_first_cap_num(sdp_p, level, inst_num, SDP_ATTR_CDSC, "%s CDSC attribute, level %u instance %u not found.");
}

// Finds the capability behind an instance for the accessors below. A record with an empty cap_p is
// reported in the same way as an absent one, so a non-null result can be used directly. Callers
// check sdp_p first, because the error path reads it.
static sdp_mca_t *sdp_cap_record(sdp_description_t *sdp_p, uint16_t level, uint16_t inst_num, sdp_attr_e kind) {
    sdp_attr_t *a = sdp_find_attr(sdp_p, level, 0, kind, inst_num);
    if (a == nullptr || a->attr.cap_p == nullptr) {
        SDP_ERROR(sdp_p, kind == SDP_ATTR_X_CAP ? "%s X-cap attribute, level %u instance %u not found."
                                                : "%s CDSC attribute, level %u instance %u not found.",
                  sdp_p->debug_str, (unsigned)level, (unsigned)inst_num);
        sdp_count_param(sdp_p);
        return nullptr;
    }
    return a->attr.cap_p;
}

// Defines the accessors declared by SDP_CAP_DECL; both lists have to agree. Setters store media
// and transport unchecked, and the builder tests the ranges later. Adding appends without looking
// for duplicates and counts an error when the array is full. Reading takes payload_num from 1, so
// number 1 is entry 0; the indicator may be null and is left untouched on failure. A payload
// result of 0 can be a real type or a failure, so go by the count.
#define CAP_FAMILY(pfx, kind, payload_msg)                                                                                          \
    sdp_result_code_e sdp_attr_set_##pfx##_media_type(sdp_description_t *sdp_p, uint16_t level, uint16_t inst_num, sdp_media_e v) {  \
        if (!sdp_verify_sdp_ptr(sdp_p)) return SDP_INVALID_SDP_PTR;                                                                 \
        sdp_mca_t *c = sdp_cap_record(sdp_p, level, inst_num, kind);                                                                \
        if (c == nullptr) return SDP_INVALID_PARAMETER;                                                                             \
        c->media = v;                                                                                                               \
        return SDP_SUCCESS;                                                                                                         \
    }                                                                                                                               \
    sdp_media_e sdp_attr_get_##pfx##_media_type(sdp_description_t *sdp_p, uint16_t level, uint16_t inst_num) {                       \
        if (!sdp_verify_sdp_ptr(sdp_p)) return SDP_MEDIA_INVALID;                                                                  \
        sdp_mca_t *c = sdp_cap_record(sdp_p, level, inst_num, kind);                                                                \
        return c ? c->media : SDP_MEDIA_INVALID;                                                                                    \
    }                                                                                                                               \
    sdp_result_code_e sdp_attr_set_##pfx##_transport_type(sdp_description_t *sdp_p, uint16_t level, uint16_t inst_num,              \
                                                         sdp_transport_e v) {                                                       \
        if (!sdp_verify_sdp_ptr(sdp_p)) return SDP_INVALID_SDP_PTR;                                                                 \
        sdp_mca_t *c = sdp_cap_record(sdp_p, level, inst_num, kind);                                                                \
        if (c == nullptr) return SDP_INVALID_PARAMETER;                                                                             \
        c->transport = v;                                                                                                           \
        return SDP_SUCCESS;                                                                                                         \
    }                                                                                                                               \
    sdp_transport_e sdp_attr_get_##pfx##_transport_type(sdp_description_t *sdp_p, uint16_t level, uint16_t inst_num) {               \
        if (!sdp_verify_sdp_ptr(sdp_p)) return SDP_TRANSPORT_INVALID;                                                              \
        sdp_mca_t *c = sdp_cap_record(sdp_p, level, inst_num, kind);                                                                \
        return c ? c->transport : SDP_TRANSPORT_INVALID;                                                                            \
    }                                                                                                                               \
    sdp_result_code_e sdp_attr_add_##pfx##_payload_type(sdp_description_t *sdp_p, uint16_t level, uint16_t inst_num,                \
                                                       uint16_t payload_type, sdp_payload_ind_e indicator) {                        \
        if (!sdp_verify_sdp_ptr(sdp_p)) return SDP_INVALID_SDP_PTR;                                                                 \
        sdp_mca_t *c = sdp_cap_record(sdp_p, level, inst_num, kind);                                                                \
        if (c == nullptr) return SDP_INVALID_PARAMETER;                                                                             \
        if (c->num_payloads >= SDP_MAX_PAYLOAD_TYPES) {                                                                             \
            sdp_count_param(sdp_p);                                                                                                 \
            return SDP_INVALID_PARAMETER;                                                                                           \
        }                                                                                                                           \
        c->payload_indicator[c->num_payloads] = indicator;                                                                          \
        c->payload_type[c->num_payloads++] = payload_type;                                                                          \
        return SDP_SUCCESS;                                                                                                         \
    }                                                                                                                               \
    uint16_t sdp_attr_get_##pfx##_num_payload_types(sdp_description_t *sdp_p, uint16_t level, uint16_t inst_num) {                   \
        if (!sdp_verify_sdp_ptr(sdp_p)) return 0;                                                                                   \
        sdp_mca_t *c = sdp_cap_record(sdp_p, level, inst_num, kind);                                                                \
        return c ? c->num_payloads : 0;                                                                                             \
    }                                                                                                                               \
    uint16_t sdp_attr_get_##pfx##_payload_type(sdp_description_t *sdp_p, uint16_t level, uint16_t inst_num, uint16_t payload_num,   \
                                               sdp_payload_ind_e *indicator) {                                                      \
        if (!sdp_verify_sdp_ptr(sdp_p)) return 0;                                                                                   \
        sdp_mca_t *c = sdp_cap_record(sdp_p, level, inst_num, kind);                                                                \
        if (c == nullptr) return 0;                                                                                                 \
        if (payload_num == 0 || payload_num > c->num_payloads || payload_num > SDP_MAX_PAYLOAD_TYPES) {                             \
            SDP_ERROR(sdp_p, payload_msg, sdp_p->debug_str, (unsigned)level, (unsigned)inst_num, (unsigned)payload_num);            \
            sdp_count_param(sdp_p);                                                                                                 \
            return 0;                                                                                                               \
        }                                                                                                                           \
        if (indicator) *indicator = (sdp_payload_ind_e)c->payload_indicator[payload_num - 1];                                       \
        return c->payload_type[payload_num - 1];                                                                                    \
    }

// payload_msg has to match the four arguments passed with it: the debug string, then level,
// instance and payload number as unsigned.
CAP_FAMILY(xcap, SDP_ATTR_X_CAP, "%s X-cap attribute, level %u instance %u, payload num %u invalid.")
CAP_FAMILY(cdsc, SDP_ATTR_CDSC, "%s CDSC attribute, level %u instance %u, payload num %u invalid.")

static sdp_pccodec_t *sdp_pccodec_find(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, uint16_t inst_num) {
    // Passes the caller's capability number on, unlike sdp_cap_record, so an X-pc-codec carried as
    // a parameter of a capability can be reached as well.
    sdp_attr_t *a = sdp_find_attr(sdp_p, level, cap_num, SDP_ATTR_X_PC_CODEC, inst_num);
    if (a == nullptr) {
        SDP_ERROR(sdp_p, "%s X-pc-codec attribute, level %u instance %u not found.", sdp_p->debug_str, (unsigned)level, (unsigned)inst_num);
        sdp_count_param(sdp_p);
        return nullptr;
    }
    return &a->attr.pccodec;
}
// Appends one payload type to an existing line, so the order of the calls is the order in the
// text. A repeated type is stored again, and a full array is counted as a parameter error and
// leaves the list unchanged.
sdp_result_code_e sdp_attr_add_pccodec_payload_type(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, uint16_t inst_num,
                                                    uint16_t payload_type) {
    if (!sdp_verify_sdp_ptr(sdp_p)) return SDP_INVALID_SDP_PTR;
    sdp_pccodec_t *c = sdp_pccodec_find(sdp_p, level, cap_num, inst_num);
    if (c == nullptr) return SDP_INVALID_PARAMETER;
    if (c->num_payloads >= SDP_MAX_PAYLOAD_TYPES) {
        return sdp_fail_param(sdp_p);
    }
    c->payload_type[c->num_payloads++] = payload_type;
    return SDP_SUCCESS;
}
// An absent line and a line without payload types both give 0, but an absent line is also logged
// and counted as an error.
uint16_t sdp_attr_get_pccodec_num_payload_types(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, uint16_t inst_num) {
    if (!sdp_verify_sdp_ptr(sdp_p)) return 0;
    sdp_pccodec_t *c = sdp_pccodec_find(sdp_p, level, cap_num, inst_num);
    return c ? c->num_payloads : 0;
}
// n counts from 1, so with payload types 0 and 8 stored, n = 2 answers 8 and n = 3 is an error.
uint16_t sdp_attr_get_pccodec_payload_type(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, uint16_t inst_num, uint16_t n) {
    if (!sdp_verify_sdp_ptr(sdp_p)) return 0;
    sdp_pccodec_t *c = sdp_pccodec_find(sdp_p, level, cap_num, inst_num);
    if (c == nullptr) return 0;
    // Zero has to be refused explicitly: n - 1 would be -1 and read in front of the array.
    if (n == 0 || n > c->num_payloads || n > SDP_MAX_PAYLOAD_TYPES) {
        SDP_ERROR(sdp_p, "%s X-pc-codec attribute, level %u instance %u, invalid payload number %u requested.", sdp_p->debug_str,
                  (unsigned)level, (unsigned)inst_num, (unsigned)n);
        sdp_count_param(sdp_p);
        return 0;
    }
    return c->payload_type[n - 1];
}
