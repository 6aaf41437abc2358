// a=imageattr (RFC 6236): picture sizes, aspect ratios and preferences per payload type, e.g.
// «a=imageattr:97 send [x=[160:1:640],y=[120:1:480],par=1.3333,q=1.00] recv *». The readers
// work on private copies of each bracketed part; the line itself is never changed.
#include <cstdio>
#include <cstring>

#include "sipstack/sdp/sdp_private.h"

namespace {
// Bounds the stack copies made of each "[...]" part. copy_range cuts longer text to 511 characters
// plus the terminator, so the tail of an oversized set is not read.
constexpr size_t kMaxSetText = 512;
constexpr sdp_delims kBlankColon{" \t:"};

void skip_blanks(const char *&p) {
    while (*p == ' ' || *p == '\t') ++p;
}

// Position of the "]" closing the "[" at p (nested brackets counted) or none; stops at the line end.
const char *closing_bracket(const char *p) {
    // Depth rises at each "[" and falls at each "]". In "[x=[160:1:640],q=1.00]" the inner "]"
    // brings it from 2 to 1, and the last one reaches 0 and is returned.
    if (*p != '[') return nullptr;
    int depth = 0;
    for (; !sdp_is_line_end(*p); ++p) {
        if (*p == '[') ++depth;
        else if (*p == ']' && --depth == 0) return p;
    }
    return nullptr;
}

// Copies the characters from "from" up to, but not including, "to" and terminates the result. size
// must be at least 1 and "to" must not lie before "from"; a range that does not fit is cut to size
// - 1 characters.
void copy_range(char *dst, size_t size, const char *from, const char *to) {
    size_t n = (size_t)(to - from);
    if (n >= size) n = size - 1;
    memcpy(dst, from, n);
    dst[n] = '\0';
}

// Reads one number of a value: fixed point with `digits` digits, or a plain integer.
bool read_number(const char *&p, int digits, const sdp_delims &delims, uint32_t *out) {
    sdp_result_code_e r;
    if (digits > 0) {
        *out = sdp_getnextfloattok(p, &p, digits, delims, &r);
    } else {
        // The tokenizer is handed p to move, so the start is kept for the fallback, which must
        // scan the same digits again.
        const char *start = p;
        *out = sdp_getnextnumtok(p, &p, delims, &r);
        if (r != SDP_SUCCESS) {
            // Digits before a "," still count as the number.
            const char *q = start;
            while (*q == ' ' || *q == '\t') ++q;
            if (*q < '0' || *q > '9') return false;
            uint32_t v = 0;
            while (*q >= '0' && *q <= '9') v = v * 10 + (uint32_t)(*q++ - '0');
            *out = v;
            p = q;
            return true;
        }
    }
    return r == SDP_SUCCESS;
}

void read_bracket_value(const char *inner, int digits, sdp_image_attribute_value_t *v) {
    const char *p = inner;
    uint32_t n;
    // The separator decides the kind, tried in the order ":", "-", ",". "160:1:640" gives a step
    // range with min 160, step 1 and max 640, while "480,800" gives a list of two. Without any of
    // the three, v stays untouched.
    if (strchr(inner, ':') != nullptr) {
        if (!read_number(p, digits, kBlankColon, &n)) return;
        // The kind is set after the first number has been read, so a bracket that does not begin
        // with a number leaves the value as it was.
        v->kind = SDP_IMAGE_ATTR_STEP_RANGE;
        v->min = (uint16_t)n;
        if (!read_number(p, digits, kBlankColon, &n)) return;
        v->step = (uint16_t)n;
        if (!read_number(p, digits, kBlankColon, &n)) return;
        v->max = (uint16_t)n;
    } else if (strchr(inner, '-') != nullptr) {
        if (!read_number(p, digits, SDP_DELIM_DASH_BLANK, &n)) return;
        v->kind = SDP_IMAGE_ATTR_RANGE;
        v->min = (uint16_t)n;
        if (!read_number(p, digits, SDP_DELIM_DASH_BLANK, &n)) return;
        v->max = (uint16_t)n;
    } else if (strchr(inner, ',') != nullptr) {
        v->kind = SDP_IMAGE_ATTR_LIST;
        v->list_count = 0;
        while (v->list_count < SDP_MAX_IMAGE_ATTR_LIST && read_number(p, digits, SDP_DELIM_COMMA_BLANK, &n)) v->list_values[v->list_count++] = (int32_t)n;
    }
}

// Reads a value at p; false ends the set's items.
bool read_value(const char *&p, int digits, sdp_image_attribute_value_t *v) {
    skip_blanks(p);
    if (*p == '[') {
        const char *close = closing_bracket(p);
        if (close == nullptr) return false;
        char inner[kMaxSetText];
        // The copy ends at this value's own bracket. Without that, the strchr tests in
        // read_bracket_value would also see separators that belong to later items of the set.
        copy_range(inner, sizeof inner, p + 1, close);
        read_bracket_value(inner, digits, v);
        // Stepping past the bracket first keeps the commas inside "[480,800,1280]" from being
        // taken for the end of the item. The scan then stops at the comma between items or at the
        // end of the copy.
        p = close + 1;
        while (*p && *p != ',') ++p;
        return true;
    }
    if (*p >= '0' && *p <= '9') {
        uint32_t n;
        const char *q = p;
        if (!read_number(q, digits, SDP_DELIM_COMMA_BLANK, &n)) return false;
        v->kind = SDP_IMAGE_ATTR_NUMBER;
        v->min = (uint16_t)n;
        p = q;
        while (*p && *p != ',') ++p;
        return true;
    }
    return false;
}

// Reads the items of one set from its private copy ("x=..,y=..").
void read_set(const char *text, sdp_image_attribute_set_t *set) {
    // The defaults go in before the items so that a q= or sar= in the text replaces them; the
    // builder prints them as 0.50 and 1.0000. x, y and par get no default here, so an item missing
    // from the text keeps what the record already held.
    set->q = 50;
    set->sar.kind = SDP_IMAGE_ATTR_NUMBER;
    set->sar.min = 10000;
    const char *p = text;
    for (;;) {
        skip_blanks(p);
        bool ok;
        if (sdp_prefix_nocase(p, "x=")) {
            p += 2;
            ok = read_value(p, 0, &set->x);
        } else if (sdp_prefix_nocase(p, "y=")) {
            p += 2;
            ok = read_value(p, 0, &set->y);
        } else if (sdp_prefix_nocase(p, "par=")) {
            p += 4;
            // Ratios are kept as scaled integers. The builder prints them with four decimals, so a
            // stored 13333 goes out as 1.3333.
            ok = read_value(p, 5, &set->par);
        } else if (sdp_prefix_nocase(p, "sar=")) {
            p += 4;
            ok = read_value(p, 5, &set->sar);
        } else if (sdp_prefix_nocase(p, "q=")) {
            p += 2;
            sdp_result_code_e r;
            uint32_t q = sdp_getnextfloattok(p, &p, 3, SDP_DELIM_COMMA_BLANK, &r);
            set->q = (uint16_t)q;
            while (*p && *p != ',') ++p;
            ok = true;
        } else {
            ok = false;
        }
        // An unknown name or an unreadable value ends the set but keeps the items read before it.
        // An item with no comma after it is the normal end.
        if (!ok || *p != ',') return;
        ++p;
    }
}

// Reads a list at p: "*" or up to five "[...]" sets. Returns the position after it.
const char *read_list(sdp_description_t *sdp_p, const char *p, sdp_image_attribute_list_t *list) {
    skip_blanks(p);
    if (*p == '*') {
        ++p;
        skip_blanks(p);
        // -1 stands for "*" and must stay distinct from 0: the builder writes " *" for -1, but
        // drops the whole direction for 0.
        list->count = -1;
        return p;
    }
    int n = 0;
    while (n < SDP_MAX_IMAGE_ATTR_SETS) {
        skip_blanks(p);
        // The first character that opens no set, such as the "r" of "recv", ends the list and p is
        // returned there, so the caller can go on from it. A set beyond the limit is likewise left
        // unread at p.
        if (*p != '[') break;
        const char *close = closing_bracket(p);
        // Moving to the line end also means the caller finds no "recv" after a broken send list.
        if (close == nullptr) {
            // An unclosed set ends the list: nothing after it is read.
            p += sdp_line_length(p);
            break;
        }
        char text[kMaxSetText];
        copy_range(text, sizeof text, p + 1, close);
        read_set(text, &list->sets[n]);
        ++n;
        p = close + 1;
    }
    list->count = n;
    SDP_TRACE(sdp_p, "Done parsing %d set of attribute lists\n", n + 1);
    return p;
}
}  // namespace

// Reads a list that has no send or recv keyword before it. A null text or list returns text as it
// came. A "*" gives count 0 and is not consumed, unlike in read_list, where it gives -1 and is
// passed over.
const char *sdp_process_image_attribute_lists(sdp_description_t *sdp_p, const char *text, sdp_image_attribute_list_t *list) {
    if (text == nullptr || list == nullptr) return text;
    const char *p = text;
    skip_blanks(p);
    if (*p == '*') {
        // Only bracketed sets are read here.
        list->count = 0;
        return p;
    }
    return read_list(sdp_p, p, list);
}

const char *sdp_find_image_attribute_corresponding_square_bracket(const char *text) {
    return text ? closing_bracket(text) : nullptr;
}

sdp_result_code_e sdp_parse_attr_image_attr(sdp_description_t *sdp_p, sdp_attr_t *attr_p, const char *ptr) {
    sdp_image_attribute_t &ia = attr_p->attr.image_attr;
    ia.payload_type = 0;
    sdp_result_code_e r;
    // A separate end pointer leaves ptr at the start when no number is found, so the same text can
    // be read again as a token and compared with "*".
    const char *after = ptr;
    uint32_t pt = sdp_getnextnumtok(ptr, &after, SDP_DELIM_BLANK, &r);
    if (r == SDP_SUCCESS) {
        ia.payload_type = (uint16_t)pt;
        ptr = after;
    } else {
        char tok[SDP_MAX_STRING_LEN + 1];
        ptr = sdp_getnextstrtok(ptr, tok, sizeof tok, SDP_DELIM_BLANK, &r);
        if (r != SDP_SUCCESS) {
            SDP_WARN(sdp_p, " Warning: No payload type specified for image attribute.%s", "");
            return SDP_INVALID_PARAMETER;
        }
        if (tok[0] != '*') {
            SDP_WARN(sdp_p, "Warning: No payload type specified for image attribute.%s", "");
            return SDP_INVALID_PARAMETER;
        }
        // 255 is the mark for "*" inside the record. sdp_build_attr_image_attr tests for the same
        // value, so the two must change together.
        ia.payload_type = 255;
    }
    // Both directions are optional, and a missing keyword is no error. recv is looked for where
    // the send list ended, which is why read_list has to return the position after its last set.
    skip_blanks(ptr);
    if (sdp_prefix_nocase(ptr, "send")) {
        ptr += 4;
        SDP_TRACE(sdp_p, "Processing SEND attributes\n%s", "");
        ptr = read_list(sdp_p, ptr, &ia.send);
    }
    skip_blanks(ptr);
    if (sdp_prefix_nocase(ptr, "recv")) {
        ptr += 4;
        SDP_TRACE(sdp_p, "Processing RECV attributes\n%s", "");
        read_list(sdp_p, ptr, &ia.recv);
    }
    return SDP_SUCCESS;
}

// --- building ---

static void sdp_build_floatstring(sdp_description_t *sdp_p, char **bufp, char *end, unsigned value, int width, int decimals) {
    char digits[32];
    // Zero padding to width guarantees a digit before the point, so width must be larger than
    // decimals. 50 with width 3 and 2 decimals becomes "050" and prints as 0.50; 13333 with width
    // 5 and 4 decimals prints as 1.3333.
    snprintf(digits, sizeof digits, "%0*u", width, value);
    size_t n = strlen(digits);
    sdp_append(sdp_p, bufp, end, "%.*s.%s", (int)(n - (size_t)decimals), digits, digits + n - (size_t)decimals);
}

static void sdp_build_number(sdp_description_t *sdp_p, char **bufp, char *end, unsigned v, bool fixed) {
    if (fixed) sdp_build_floatstring(sdp_p, bufp, end, v, 5, 4);
    else sdp_append(sdp_p, bufp, end, "%d", (int)v);
}

void sdp_build_attribute_value(sdp_description_t *sdp_p, char **bufp, char *end, const sdp_image_attribute_value_t &v, bool fixed) {
    switch (v.kind) {
    case SDP_IMAGE_ATTR_NUMBER: sdp_build_number(sdp_p, bufp, end, v.min, fixed); break;
    case SDP_IMAGE_ATTR_LIST: {
        sdp_append(sdp_p, bufp, end, "[");
        // sdp_attr_set_image_attr clamps the number of sets but not the length of the lists inside
        // them, so the array bound has to be applied here.
        int n = v.list_count < SDP_MAX_IMAGE_ATTR_LIST ? v.list_count : SDP_MAX_IMAGE_ATTR_LIST;
        for (int i = 0; i < n; ++i) {
            if (v.list_values[i] <= 0) continue;
            if (i > 0) sdp_append(sdp_p, bufp, end, ",");
            sdp_build_number(sdp_p, bufp, end, (unsigned)v.list_values[i], fixed);
        }
        sdp_append(sdp_p, bufp, end, "]");
        break;
    }
    case SDP_IMAGE_ATTR_RANGE:
        sdp_append(sdp_p, bufp, end, "[");
        sdp_build_number(sdp_p, bufp, end, v.min, fixed);
        sdp_append(sdp_p, bufp, end, "-");
        sdp_build_number(sdp_p, bufp, end, v.max, fixed);
        sdp_append(sdp_p, bufp, end, "]");
        break;
    case SDP_IMAGE_ATTR_STEP_RANGE:
        sdp_append(sdp_p, bufp, end, "[");
        sdp_build_number(sdp_p, bufp, end, v.min, fixed);
        sdp_append(sdp_p, bufp, end, ":");
        sdp_build_number(sdp_p, bufp, end, v.step, fixed);
        sdp_append(sdp_p, bufp, end, ":");
        sdp_build_number(sdp_p, bufp, end, v.max, fixed);
        sdp_append(sdp_p, bufp, end, "]");
        break;
    default: break;
    }
}

void sdp_build_attribute_lists(sdp_description_t *sdp_p, char **bufp, char *end, const sdp_image_attribute_list_t &list) {
    if (list.count == -1) {
        sdp_append(sdp_p, bufp, end, " *");
        return;
    }
    for (int i = 0; i < list.count && i < SDP_MAX_IMAGE_ATTR_SETS; ++i) {
        const sdp_image_attribute_set_t &s = list.sets[i];
        bool first = true;
        // The first item written opens the set with " [" and later ones are preceded by ",". A set
        // with nothing to write therefore never opens a bracket, and the closing one below depends
        // on the same flag. A parsed "[x=800,y=640]" comes out as "
        // [x=800,y=640,sar=1.0000,q=0.50]" because of the defaults from read_set.
        auto item = [&](const char *name) {
            sdp_append(sdp_p, bufp, end, "%s%s", first ? " [" : ",", name);
            first = false;
        };
        if (s.x.kind != SDP_IMAGE_ATTR_NONE) { item("x="); sdp_build_attribute_value(sdp_p, bufp, end, s.x, false); }
        if (s.y.kind != SDP_IMAGE_ATTR_NONE) { item("y="); sdp_build_attribute_value(sdp_p, bufp, end, s.y, false); }
        if (s.par.kind != SDP_IMAGE_ATTR_NONE) { item("par="); sdp_build_attribute_value(sdp_p, bufp, end, s.par, true); }
        if (s.sar.kind != SDP_IMAGE_ATTR_NONE) { item("sar="); sdp_build_attribute_value(sdp_p, bufp, end, s.sar, true); }
        if (s.q != 0) {
            item("q=");
            sdp_build_floatstring(sdp_p, bufp, end, s.q, 3, 2);
        }
        if (!first) sdp_append(sdp_p, bufp, end, "]");
    }
}

sdp_result_code_e sdp_build_attr_image_attr(sdp_description_t *sdp_p, sdp_attr_t *attr_p, char **bufp, uint16_t len) {
    const sdp_image_attribute_t &ia = attr_p->attr.image_attr;
    // The limit is taken once from the position on entry and shared by the appends, since *bufp
    // moves on as text is added.
    char *end = *bufp + len;
    if (ia.payload_type == 255) sdp_append(sdp_p, bufp, end, "a=imageattr:*");
    else sdp_append(sdp_p, bufp, end, "a=imageattr:%d", (int)ia.payload_type);
    // The test is for not 0 rather than above 0, so that a count of -1 still writes the keyword
    // and its "*".
    if (ia.send.count != 0) {
        sdp_append(sdp_p, bufp, end, " send");
        sdp_build_attribute_lists(sdp_p, bufp, end, ia.send);
    }
    if (ia.recv.count != 0) {
        sdp_append(sdp_p, bufp, end, " recv");
        sdp_build_attribute_lists(sdp_p, bufp, end, ia.recv);
    }
    sdp_append(sdp_p, bufp, end, "\r\n");
    return SDP_SUCCESS;
}

sdp_result_code_e sdp_attr_set_image_attr(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, uint16_t inst_num,
                                          sdp_image_attribute_t image_attr) {
    if (!sdp_verify_sdp_ptr(sdp_p)) return SDP_INVALID_SDP_PTR;
    sdp_attr_t *a = sdp_find_attr(sdp_p, level, cap_num, SDP_ATTR_IMAGEATTR, inst_num);
    if (a == nullptr) {
        SDP_ERROR(sdp_p, "%s Image attribute, level %u instance %u not found.", sdp_p->debug_str, (unsigned)level, (unsigned)inst_num);
        return sdp_fail_param(sdp_p);
    }
    // Counts from outside are clamped to what the record holds.
    if (image_attr.send.count > SDP_MAX_IMAGE_ATTR_SETS) image_attr.send.count = SDP_MAX_IMAGE_ATTR_SETS;
    // Only the upper side is limited, so a count of -1, meaning "*", passes through. The record
    // came in by value, so the caller's own copy keeps its counts.
    if (image_attr.recv.count > SDP_MAX_IMAGE_ATTR_SETS) image_attr.recv.count = SDP_MAX_IMAGE_ATTR_SETS;
    a->attr.image_attr = image_attr;
    return SDP_SUCCESS;
}

// Returns a copy, so changing it does not touch the description. A bad description and a missing
// attribute both give an all-zero record, with no sets in either direction; the second case is
// also logged and counted.
sdp_image_attribute_t sdp_attr_get_image_attr(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, uint16_t inst_num) {
    sdp_image_attribute_t empty;
    memset(&empty, 0, sizeof empty);
    if (!sdp_verify_sdp_ptr(sdp_p)) return empty;
    sdp_attr_t *a = sdp_find_attr(sdp_p, level, cap_num, SDP_ATTR_IMAGEATTR, inst_num);
    if (a == nullptr) {
        SDP_ERROR(sdp_p, "%s image-attr attribute, level %u instance %u not found.", sdp_p->debug_str, (unsigned)level, (unsigned)inst_num);
        sdp_count_param(sdp_p);
        return empty;
    }
    return a->attr.image_attr;
}
