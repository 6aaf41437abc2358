// Presentation-sharing attributes: floorctrl and floorid (RFC 4583), X-confid, content
// (RFC 4796), setup and connection (RFC 4145).
#include <cstring>

#include "sipstack/sdp/sdp_private.h"

namespace {
// Returns the 1-based place of the word, so that 0 is free to mean unknown: passive gives 2 in
// kSetupWords, an unlisted word gives 0. The builders undo this by indexing with the code minus 1.
int word_index(const char *tok, const char *const *words, int count) {
    for (int i = 0; i < count; ++i) {
        if (sdp_streq_nocase(tok, words[i])) return i + 1;
    }
    return 0;
}
// The order in these tables is the numeric code kept in the record and passed through the
// accessors, so moving a word changes its code. The counts 4, 2, 3 and 5 are written out again in
// the parsers, builders and setters and must change together with the tables.
const char *const kSetupWords[] = {"active", "passive", "actpass", "holdconn"};
const char *const kConnectionWords[] = {"new", "existing"};
const char *const kFloorctrlWords[] = {"c-only", "s-only", "c-s"};
const char *const kContentWords[] = {"main", "slides", "speaker", "sl", "alt"};

sdp_result_code_e no_token(sdp_description_t *sdp_p, sdp_attr_t *attr_p) {
    SDP_WARN(sdp_p, "%s Warning: No string token found for %s attribute", sdp_p->debug_str, sdp_get_attr_name(attr_p->type));
    return sdp_fail_param(sdp_p);
}

// A list of words into `out` (at most `max`), ending with the "No more" warning when the line
// ends before the list is full.
sdp_result_code_e parse_word_list(sdp_description_t *sdp_p, sdp_attr_t *attr_p, const char *ptr, const sdp_delims &delims,
                                  const char *const *words, int nwords, uint32_t *out, uint16_t max, uint16_t *count) {
    // The first word is stored before the limit is tested, so max must be at least 1. An unlisted
    // word takes a place in out as code 0 rather than failing the line.
    char tok[SDP_MAX_STRING_LEN + 1];
    sdp_result_code_e r;
    ptr = sdp_getnextstrtok(ptr, tok, sizeof tok, delims, &r);
    // With no word at all, neither out nor count is written.
    if (r != SDP_SUCCESS) return no_token(sdp_p, attr_p);
    SDP_TRACE(sdp_p, "%s Parsed a=%s, %s", sdp_p->debug_str, sdp_get_attr_name(attr_p->type), tok);
    uint16_t n = 0;
    for (;;) {
        out[n++] = (uint32_t)word_index(tok, words, nwords);
        // A full list ends the loop without another read, so words beyond max are neither stored
        // nor reported.
        if (n >= max) break;
        ptr = sdp_getnextstrtok(ptr, tok, sizeof tok, delims, &r);
        if (r != SDP_SUCCESS) {
            *count = n;
            SDP_WARN(sdp_p, "%s Warning: No more string token found for %s attribute", sdp_p->debug_str, sdp_get_attr_name(attr_p->type));
            // The parameter is counted although the list is kept: if max is above 2, the line
            // c-only c-s stores 1 and 3, sets the count to 2 and returns success.
            sdp_count_param(sdp_p);
            return SDP_SUCCESS;
        }
    }
    *count = max;
    return SDP_SUCCESS;
}
}  // namespace

sdp_result_code_e sdp_parse_attr_setup(sdp_description_t *sdp_p, sdp_attr_t *attr_p, const char *ptr) {
    char tok[SDP_MAX_STRING_LEN + 1];
    sdp_result_code_e r;
    sdp_getnextstrtok(ptr, tok, sizeof tok, SDP_DELIM_BLANK, &r);
    if (r != SDP_SUCCESS) return no_token(sdp_p, attr_p);
    // An unlisted role is stored as 0 and the parse still succeeds; it is the builder that refuses
    // to write it.
    attr_p->attr.setup.role = (uint32_t)word_index(tok, kSetupWords, 4);
    SDP_TRACE(sdp_p, "attr.setup.role = %d token: %s", (int)attr_p->attr.setup.role, tok);
    return SDP_SUCCESS;
}
sdp_result_code_e sdp_parse_attr_connection(sdp_description_t *sdp_p, sdp_attr_t *attr_p, const char *ptr) {
    char tok[SDP_MAX_STRING_LEN + 1];
    sdp_result_code_e r;
    sdp_getnextstrtok(ptr, tok, sizeof tok, SDP_DELIM_BLANK, &r);
    if (r != SDP_SUCCESS) return no_token(sdp_p, attr_p);
    // new becomes 1, existing 2 and any other word 0. Words after the first are not read.
    attr_p->attr.connection.type = (uint32_t)word_index(tok, kConnectionWords, 2);
    SDP_TRACE(sdp_p, "attr.connection.type = %d token: %s", (int)attr_p->attr.connection.type, tok);
    return SDP_SUCCESS;
}
sdp_result_code_e sdp_parse_attr_floorctrl(sdp_description_t *sdp_p, sdp_attr_t *attr_p, const char *ptr) {
    auto &f = attr_p->attr.floorctrl;
    return parse_word_list(sdp_p, attr_p, ptr, SDP_DELIM_BLANK, kFloorctrlWords, 3, f.role, SDP_MAX_FLOORCTRL_ROLES, &f.num_floorctrl_role);
}
sdp_result_code_e sdp_parse_attr_content(sdp_description_t *sdp_p, sdp_attr_t *attr_p, const char *ptr) {
    auto &c = attr_p->attr.content;
    // Commas and blanks both separate words here, so slides,alt and slides alt each give the codes
    // 2 and 5.
    return parse_word_list(sdp_p, attr_p, ptr, SDP_DELIM_COMMA_BLANK, kContentWords, 5, c.type, SDP_MAX_CONTENT_TYPES, &c.num_content_type);
}

sdp_result_code_e sdp_parse_attr_floorid(sdp_description_t *sdp_p, sdp_attr_t *attr_p, const char *ptr) {
    auto &f = attr_p->attr.floorid;
    const char *name = sdp_get_attr_name(attr_p->type);
    sdp_result_code_e r;
    // The order is floor id, the word mstrm, then labels: 1 mstrm:10 11 gives floor_id 1,
    // associate_mstream true and the labels 10 and 11.
    uint32_t id = sdp_getnextnumtok(ptr, &ptr, SDP_DELIM_BLANK, &r);
    if (r != SDP_SUCCESS) {
        SDP_WARN(sdp_p, "%s Warning: Numeric token for %s attribute not found", sdp_p->debug_str, name);
        return sdp_fail_param(sdp_p);
    }
    f.floor_id = (uint16_t)id;
    char tok[SDP_MAX_STRING_LEN + 1];
    // The colon counts as a delimiter for this token, so reading mstrm:10 stops after mstrm, with
    // ptr left at the colon.
    ptr = sdp_getnextstrtok(ptr, tok, sizeof tok, SDP_DELIM_COLON_BLANK, &r);
    // A floor id alone is valid, so the association is cleared and no warning is given.
    if (r != SDP_SUCCESS) {
        f.associate_mstream = false;
        f.num_associate_mstream = 0;
        return SDP_SUCCESS;
    }
    if (!sdp_streq_nocase(tok, "mstrm")) {
        // Another word here is warned about and counted, yet the floor id already read is kept and
        // the line succeeds.
        SDP_WARN(sdp_p, "%s Warning: Invalid string token %s found for %s attribute", sdp_p->debug_str, tok, name);
        sdp_count_param(sdp_p);
        return SDP_SUCCESS;
    }
    f.associate_mstream = true;
    // Stepped over by hand because the number reads below split at blanks only.
    if (*ptr == ':') ++ptr;
    f.num_associate_mstream = 0;
    uint32_t v = sdp_getnextnumtok(ptr, &ptr, SDP_DELIM_BLANK, &r);
    // mstrm without a readable number after it leaves the association on with zero labels.
    if (r != SDP_SUCCESS) return SDP_SUCCESS;
    uint16_t n = 0;
    for (;;) {
        // One label is stored before the limit test. If the line ends first, the n labels are kept
        // and the parameter is counted; if the array fills up, the rest of the line is not read.
        f.mstream[n++] = (uint16_t)v;
        if (n >= SDP_MAX_MEDIA_STREAMS) break;
        v = sdp_getnextnumtok(ptr, &ptr, SDP_DELIM_BLANK, &r);
        if (r != SDP_SUCCESS) {
            f.num_associate_mstream = n;
            SDP_WARN(sdp_p, "%s Warning: No more numeric token found for %s attribute", sdp_p->debug_str, name);
            sdp_count_param(sdp_p);
            return SDP_SUCCESS;
        }
    }
    f.num_associate_mstream = n;
    return SDP_SUCCESS;
}

sdp_result_code_e sdp_parse_attr_x_confid(sdp_description_t *sdp_p, sdp_attr_t *attr_p, const char *ptr) {
    SDP_TRACE(sdp_p, "%s Parsing a=%s", sdp_p->debug_str, sdp_get_attr_name(attr_p->type));
    // The token is read straight into the record field, with no local copy. The field is emptied
    // first because empty text is what the builder takes as not set.
    char *field = attr_p->attr.stream_data.x_confid;
    field[0] = '\0';
    sdp_result_code_e r;
    sdp_getnextstrtok(ptr, field, SDP_MAX_STRING_LEN + 1, SDP_DELIM_BLANK, &r);
    if (r != SDP_SUCCESS) {
        SDP_WARN(sdp_p, "%s Warning: No Conf Id incoming specified for X-confid attribute.", sdp_p->debug_str);
        return sdp_fail_param(sdp_p);
    }
    SDP_TRACE(sdp_p, "%s Parsed a=%s, %s", sdp_p->debug_str, sdp_get_attr_name(attr_p->type), field);
    return SDP_SUCCESS;
}

// --- builders: a failing builder leaves nothing of its line ---

static sdp_result_code_e build_fail(sdp_description_t *sdp_p, sdp_attr_t *attr_p, char **bufp, char *start, const char *msg) {
    // Moves the output back to start, taking away whatever part of the line was already appended.
    // msg must hold two string conversions, for the debug text and the attribute name.
    sdp_rewind(bufp, start);
    SDP_WARN(sdp_p, msg, sdp_p->debug_str, sdp_get_attr_name(attr_p->type));
    return sdp_fail_param(sdp_p);
}

sdp_result_code_e sdp_build_attr_setup(sdp_description_t *sdp_p, sdp_attr_t *attr_p, char **bufp, uint16_t len) {
    uint32_t role = attr_p->attr.setup.role;
    // The range test protects the role - 1 index below and catches the 0 stored for an unlisted
    // word. Nothing has been appended yet, so the current position serves as start.
    if (role < 1 || role > 4) return build_fail(sdp_p, attr_p, bufp, *bufp, "%s Warning: build %s attribute failed: role unknown");
    sdp_append(sdp_p, bufp, *bufp + len, "a=%s:%s\r\n", sdp_get_attr_name(attr_p->type), kSetupWords[role - 1]);
    return SDP_SUCCESS;
}
sdp_result_code_e sdp_build_attr_connection(sdp_description_t *sdp_p, sdp_attr_t *attr_p, char **bufp, uint16_t len) {
    uint32_t t = attr_p->attr.connection.type;
    if (t < 1 || t > 2) return build_fail(sdp_p, attr_p, bufp, *bufp, "%s Warning: build %s attribute failed: type unknown");
    sdp_append(sdp_p, bufp, *bufp + len, "a=%s:%s\r\n", sdp_get_attr_name(attr_p->type), kConnectionWords[t - 1]);
    return SDP_SUCCESS;
}
sdp_result_code_e sdp_build_attr_floorctrl(sdp_description_t *sdp_p, sdp_attr_t *attr_p, char **bufp, uint16_t len) {
    const auto &f = attr_p->attr.floorctrl;
    // Both are taken before the first append, since *bufp moves on: start is needed to undo the
    // line, end to bound it.
    char *start = *bufp, *end = *bufp + len;
    sdp_append(sdp_p, bufp, end, "a=%s:", sdp_get_attr_name(attr_p->type));
    // The second bound keeps the loop inside the array even if the count in the record is too
    // large.
    for (uint16_t i = 0; i < f.num_floorctrl_role && i < SDP_MAX_FLOORCTRL_ROLES; ++i) {
        // One bad code drops the whole line, including the roles already appended.
        if (f.role[i] < 1 || f.role[i] > 3) return build_fail(sdp_p, attr_p, bufp, start, "%s Warning: build %s attribute failed: role unknown");
        // Codes 1 and 3 come out as c-only c-s, with a blank before each role but the first.
        sdp_append(sdp_p, bufp, end, "%s%s", i ? " " : "", kFloorctrlWords[f.role[i] - 1]);
    }
    sdp_append(sdp_p, bufp, end, "\r\n");
    return SDP_SUCCESS;
}
sdp_result_code_e sdp_build_attr_content(sdp_description_t *sdp_p, sdp_attr_t *attr_p, char **bufp, uint16_t len) {
    const auto &c = attr_p->attr.content;
    char *start = *bufp, *end = *bufp + len;
    sdp_append(sdp_p, bufp, end, "a=%s:", sdp_get_attr_name(attr_p->type));
    for (uint16_t i = 0; i < c.num_content_type && i < SDP_MAX_CONTENT_TYPES; ++i) {
        if (c.type[i] < 1 || c.type[i] > 5) return build_fail(sdp_p, attr_p, bufp, start, "%s Warning: build %s attribute failed: type unknown");
        // Content types are joined by commas, so codes 2 and 5 become slides,alt.
        sdp_append(sdp_p, bufp, end, "%s%s", i ? "," : "", kContentWords[c.type[i] - 1]);
    }
    sdp_append(sdp_p, bufp, end, "\r\n");
    return SDP_SUCCESS;
}
sdp_result_code_e sdp_build_attr_floorid(sdp_description_t *sdp_p, sdp_attr_t *attr_p, char **bufp, uint16_t len) {
    const auto &f = attr_p->attr.floorid;
    char *end = *bufp + len;
    sdp_append(sdp_p, bufp, end, "a=%s:%d", sdp_get_attr_name(attr_p->type), (int)f.floor_id);
    // The flag decides, not the count: labels in the record are left out while it is false. When
    // it is true, floor 1 with labels 10 and 11 is written as 1 mstrm:10 11.
    if (f.associate_mstream) {
        sdp_append(sdp_p, bufp, end, " mstrm:");
        for (uint16_t i = 0; i < f.num_associate_mstream && i < SDP_MAX_MEDIA_STREAMS; ++i)
            sdp_append(sdp_p, bufp, end, "%s%d", i ? " " : "", (int)f.mstream[i]);
    }
    sdp_append(sdp_p, bufp, end, "\r\n");
    return SDP_SUCCESS;
}
sdp_result_code_e sdp_build_attr_x_confid(sdp_description_t *sdp_p, sdp_attr_t *attr_p, char **bufp, uint16_t len) {
    // An unset value is not an error: no line is written and the caller sees success.
    if (attr_p->attr.stream_data.x_confid[0] == '\0') {
        SDP_TRACE(sdp_p, "%s X-confid value is not set. Cannot build a=X-confid line\n", sdp_p->debug_str);
        return SDP_SUCCESS;
    }
    sdp_append(sdp_p, bufp, *bufp + len, "a=%s:%s\r\n", sdp_get_attr_name(attr_p->type), attr_p->attr.stream_data.x_confid);
    return SDP_SUCCESS;
}

// --- accessors ---

static sdp_result_code_e fl_err(sdp_description_t *sdp_p, const char *msg, int v) {
    // msg must use one string and one integer conversion, in that order, as both values are passed
    // on each call.
    SDP_ERROR(sdp_p, msg, sdp_p->debug_str, v);
    return sdp_fail_param(sdp_p);
}
#define M_FC "%s floorctrl attr, level %u instance %u not found."
#define M_FI "%s floorid attr, level %u instance %u not found."
#define M_CT "%s content attr, level %u instance %u not found."

sdp_result_code_e sdp_set_attr_floorctrl_role(SDP_ATTR_ARGS, uint32_t role) {
    SDP_ATTR_LOOKUP(SDP_ATTR_FLOORCTRL, M_FC, SDP_INVALID_SDP_PTR, SDP_INVALID_PARAMETER)
    auto &f = a->attr.floorctrl;
    if (role < 1 || role > 3) return fl_err(sdp_p, "%s floorctrl role value provided - %d is invalid", (int)role);
    // This text has no number to show, but fl_err passes one all the same: %.0d given 0 prints
    // nothing and still uses up the argument.
    if (f.num_floorctrl_role >= SDP_MAX_FLOORCTRL_ROLES) return fl_err(sdp_p, "%s max number of floorctrl roles already added%.0d", 0);
    // Appends rather than replaces, so the roles are written later in the order of these calls.
    f.role[f.num_floorctrl_role++] = role;
    return SDP_SUCCESS;
}
uint32_t sdp_get_attr_floorctrl_role(SDP_ATTR_ARGS, uint16_t index) {
    SDP_ATTR_LOOKUP(SDP_ATTR_FLOORCTRL, M_FC, (uint32_t)SDP_INVALID_VALUE, (uint32_t)SDP_INVALID_VALUE)
    const auto &f = a->attr.floorctrl;
    // Indexes start at 1: with two roles, 1 and 2 are valid, while 0 and 3 are logged and refused.
    // The test against the capacity also covers a count larger than the array.
    if (index == 0 || index > f.num_floorctrl_role || index > SDP_MAX_FLOORCTRL_ROLES) {
        fl_err(sdp_p, "%s floorctrl role index provided - %d is invalid", (int)index);
        return (uint32_t)SDP_INVALID_VALUE;
    }
    return f.role[index - 1];
}
uint16_t sdp_get_attr_floorctrl_num_floorctrl_role(SDP_ATTR_ARGS) {
    // 0 is returned both for an empty list and for a failed lookup.
    SDP_ATTR_LOOKUP(SDP_ATTR_FLOORCTRL, M_FC, 0, 0)
    return a->attr.floorctrl.num_floorctrl_role;
}
sdp_result_code_e sdp_set_attr_floorid_floor_id(SDP_ATTR_ARGS, uint16_t floor_id) {
    SDP_ATTR_LOOKUP(SDP_ATTR_FLOORID, M_FI, SDP_INVALID_SDP_PTR, SDP_INVALID_PARAMETER)
    a->attr.floorid.floor_id = floor_id;
    return SDP_SUCCESS;
}
int32_t sdp_get_attr_floorid_floor_id(SDP_ATTR_ARGS) {
    SDP_ATTR_LOOKUP(SDP_ATTR_FLOORID, M_FI, SDP_INVALID_VALUE, SDP_INVALID_VALUE)
    return a->attr.floorid.floor_id;
}
sdp_result_code_e sdp_set_attr_floorid_associate_mstream(SDP_ATTR_ARGS, uint8_t flag) {
    SDP_ATTR_LOOKUP(SDP_ATTR_FLOORID, M_FI, SDP_INVALID_SDP_PTR, SDP_INVALID_PARAMETER)
    if (flag > 1) return fl_err(sdp_p, "%s associate media stream flag value provided - %d is invalid", (int)flag);
    // The flag is separate from the labels: adding a label does not turn it on, and turning it off
    // keeps the labels in the record, only unwritten.
    a->attr.floorid.associate_mstream = flag == 1;
    return SDP_SUCCESS;
}
uint8_t sdp_get_attr_floorid_associate_mstream(SDP_ATTR_ARGS) {
    // 254 reports a failed lookup and cannot be confused with the 0 or 1 returned for the flag.
    SDP_ATTR_LOOKUP(SDP_ATTR_FLOORID, M_FI, 254, 254)
    return a->attr.floorid.associate_mstream ? 1 : 0;
}
sdp_result_code_e sdp_set_attr_floorid_mstream(SDP_ATTR_ARGS, uint16_t label) {
    SDP_ATTR_LOOKUP(SDP_ATTR_FLOORID, M_FI, SDP_INVALID_SDP_PTR, SDP_INVALID_PARAMETER)
    auto &f = a->attr.floorid;
    if (f.num_associate_mstream >= SDP_MAX_MEDIA_STREAMS)
        return fl_err(sdp_p, "%s max number of media streams to associate already added%.0d", 0);
    // Adds to the labels already there, parsed ones included; no setter here removes a label or
    // resets the count.
    f.mstream[f.num_associate_mstream++] = label;
    return SDP_SUCCESS;
}
uint16_t sdp_get_attr_floorid_mstream(SDP_ATTR_ARGS, uint16_t index) {
    SDP_ATTR_LOOKUP(SDP_ATTR_FLOORID, M_FI, 0xFFFE, 0xFFFE)
    const auto &f = a->attr.floorid;
    // Counted from 1 like the floorctrl roles, so the first label, mstream[0], is asked for with
    // index 1.
    if (index == 0 || index > f.num_associate_mstream || index > SDP_MAX_MEDIA_STREAMS) {
        fl_err(sdp_p, "%s floorid media stream index provided - %d is invalid", (int)index);
        return 0xFFFE;
    }
    return f.mstream[index - 1];
}
uint16_t sdp_get_attr_floorid_num_associate_mstream(SDP_ATTR_ARGS) {
    SDP_ATTR_LOOKUP(SDP_ATTR_FLOORID, M_FI, 0, 0)
    return a->attr.floorid.num_associate_mstream;
}
sdp_result_code_e sdp_attr_set_x_confid(SDP_ATTR_ARGS, const char *confid) {
    SDP_ATTR_LOOKUP(SDP_ATTR_X_CONFID, "%s X-confid attribute, level %u instance %u not found.", SDP_INVALID_SDP_PTR, SDP_INVALID_PARAMETER)
    sstrncpy(a->attr.stream_data.x_confid, confid, SDP_MAX_STRING_LEN + 1);
    return SDP_SUCCESS;
}
const char *sdp_attr_get_x_confid(SDP_ATTR_ARGS) {
    SDP_ATTR_LOOKUP(SDP_ATTR_X_CONFID, "%s X-confid attribute, level %u instance %u not found.", nullptr, nullptr)
    SDP_TRACE(sdp_p, "%s Stream X-confid attr field is :%s ", sdp_p->debug_str, a->attr.stream_data.x_confid);
    // Points into the record, so the text changes with the next set or parse of this attribute.
    return a->attr.stream_data.x_confid;
}
sdp_result_code_e sdp_set_attr_content_type(SDP_ATTR_ARGS, uint32_t type) {
    SDP_ATTR_LOOKUP(SDP_ATTR_CONTENT, M_CT, SDP_INVALID_SDP_PTR, SDP_INVALID_PARAMETER)
    auto &c = a->attr.content;
    // Stricter than the parser, which stores 0 for an unlisted word: only codes with a word in
    // kContentWords are taken, so a value added here cannot make the builder drop the line.
    if (type < 1 || type > 5) return fl_err(sdp_p, "%s content type value provided - %d is invalid", (int)type);
    if (c.num_content_type >= SDP_MAX_CONTENT_TYPES) return fl_err(sdp_p, "%s max number of content types already added%.0d", 0);
    c.type[c.num_content_type++] = type;
    return SDP_SUCCESS;
}
uint32_t sdp_get_attr_content_type(SDP_ATTR_ARGS, uint16_t index) {
    SDP_ATTR_LOOKUP(SDP_ATTR_CONTENT, M_CT, (uint32_t)SDP_INVALID_VALUE, (uint32_t)SDP_INVALID_VALUE)
    const auto &c = a->attr.content;
    if (index == 0 || index > c.num_content_type || index > SDP_MAX_CONTENT_TYPES) {
        fl_err(sdp_p, "%s content type index provided - %d is invalid", (int)index);
        return (uint32_t)SDP_INVALID_VALUE;
    }
    // May be 0 when the parser met a word that is not in kContentWords.
    return c.type[index - 1];
}
uint16_t sdp_get_attr_content_num_content_type(SDP_ATTR_ARGS) {
    SDP_ATTR_LOOKUP(SDP_ATTR_CONTENT, M_CT, 0, 0)
    return a->attr.content.num_content_type;
}
sdp_result_code_e sdp_set_attr_setup_role(SDP_ATTR_ARGS, uint32_t role) {
    SDP_ATTR_LOOKUP(SDP_ATTR_SETUP, "%s setup attr, level %u instance %u not found.", SDP_INVALID_SDP_PTR, SDP_INVALID_PARAMETER)
    if (role < 1 || role > 4) return fl_err(sdp_p, "%s setup role value provided - %d is invalid", (int)role);
    // Reached only with 1 to 4, from active to holdconn; a refused role leaves the stored one as
    // it was.
    a->attr.setup.role = role;
    return SDP_SUCCESS;
}
uint32_t sdp_get_attr_setup_role(SDP_ATTR_ARGS) {
    // A parsed role that is not in kSetupWords comes back as 0, so callers must be ready for that
    // as well as for 1 to 4.
    SDP_ATTR_LOOKUP(SDP_ATTR_SETUP, "%s setup attr, level %u instance %u not found.", (uint32_t)SDP_INVALID_VALUE, (uint32_t)SDP_INVALID_VALUE)
    return a->attr.setup.role;
}
sdp_result_code_e sdp_set_attr_connection_type(SDP_ATTR_ARGS, uint32_t type) {
    // The setter takes 1 for new and 2 for existing, the same codes that the parser stores and the
    // builder turns back into words.
    SDP_ATTR_LOOKUP(SDP_ATTR_CONNECTION, "%s connection attr, level %u instance %u not found.", SDP_INVALID_SDP_PTR, SDP_INVALID_PARAMETER)
    if (type < 1 || type > 2) return fl_err(sdp_p, "%s connection type value provided - %d is invalid", (int)type);
    a->attr.connection.type = type;
    return SDP_SUCCESS;
}
uint32_t sdp_get_attr_connection_type(SDP_ATTR_ARGS) {
    SDP_ATTR_LOOKUP(SDP_ATTR_CONNECTION, "%s connection attr, level %u instance %u not found.", (uint32_t)SDP_INVALID_VALUE,
              (uint32_t)SDP_INVALID_VALUE)
    return a->attr.connection.type;
}
