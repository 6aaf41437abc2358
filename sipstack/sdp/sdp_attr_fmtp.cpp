// a=fmtp: format parameters of one payload type (RFC 4566): the named-event list of
// telephone events (RFC 4733), the narrow-band audio parameters, the H.261/H.263 picture sizes
// and annexes (RFC 4587, RFC 4629) and the H.264 parameters (RFC 6184).
#include <cstdlib>
#include <cstring>

#include "sipstack/sdp/sdp_private.h"

namespace {
// Each constant is an index into both sdp_fmtp_codec_param and kMissing, so a new parameter has to
// take the same position in all three lists. P_COUNT must stay last because it sizes the two
// tables.
enum FmtpParam {
    P_ANNEXA, P_ANNEXB, P_BITRATE, P_QCIF, P_CIF, P_MAXBR, P_SQCIF, P_CIF4, P_CIF16, P_CUSTOM, P_PAR, P_CPCF, P_BPP, P_HRD,
    P_PROFILE, P_LEVEL, P_INTERLACE, P_PROFILE_LEVEL_ID, P_PARAMETER_SETS, P_PACK_MODE, P_INTERLEAVING_DEPTH,
    P_DEINT_BUF_REQ, P_MAX_DON_DIFF, P_INIT_BUF_TIME, P_MAX_MBPS, P_MAX_FS, P_MAX_CPB, P_MAX_DPB, P_MAX_BR,
    P_REDUNDANT_PIC_CAP, P_DEINT_BUF_CAP, P_MAX_RCMD_NALU_SIZE, P_PARAMETER_ADD, P_D, P_F, P_I, P_J, P_T, P_K, P_N, P_P,
    P_MODE, P_LEVEL_ASYMMETRY, P_MAX_FPS, P_COUNT
};
// Entry i is the spelling of FmtpParam value i. The parser uses the position it finds here
// directly as the switch value, so a swapped pair would store one parameter's value in another's
// field.
constexpr sdp_namearray_t sdp_fmtp_codec_param[P_COUNT] = {
    SDP_NAME("annexa"), SDP_NAME("annexb"), SDP_NAME("bitrate"), SDP_NAME("QCIF"), SDP_NAME("CIF"), SDP_NAME("MAXBR"),
    SDP_NAME("SQCIF"), SDP_NAME("CIF4"), SDP_NAME("CIF16"), SDP_NAME("CUSTOM"), SDP_NAME("PAR"), SDP_NAME("CPCF"),
    SDP_NAME("BPP"), SDP_NAME("HRD"), SDP_NAME("PROFILE"), SDP_NAME("LEVEL"), SDP_NAME("INTERLACE"),
    SDP_NAME("profile-level-id"), SDP_NAME("sprop-parameter-sets"), SDP_NAME("packetization-mode"),
    SDP_NAME("sprop-interleaving-depth"), SDP_NAME("sprop-deint-buf-req"), SDP_NAME("sprop-max-don-diff"),
    SDP_NAME("sprop-init-buf-time"), SDP_NAME("max-mbps"), SDP_NAME("max-fs"), SDP_NAME("max-cpb"), SDP_NAME("max-dpb"),
    SDP_NAME("max-br"), SDP_NAME("redundant-pic-cap"), SDP_NAME("deint-buf-cap"), SDP_NAME("max-rcmd-nalu-size"),
    SDP_NAME("parameter-add"), SDP_NAME("D"), SDP_NAME("F"), SDP_NAME("I"), SDP_NAME("J"), SDP_NAME("T"), SDP_NAME("K"),
    SDP_NAME("N"), SDP_NAME("P"), SDP_NAME("mode"), SDP_NAME("level-asymmetry-allowed"), SDP_NAME("max-fps")};
// Built at compile time from the table above. The parser passes the same table to find() and
// treats a negative result as an unknown name.
constexpr sdp_name_index<128> kFmtpParamIndex(sdp_fmtp_codec_param);
// The order matters: the parser takes index 0 as yes, index 1 as no, and a negative lookup result
// as a bad annexa or annexb value.
const sdp_namearray_t sdp_fmtp_codec_param_val[2] = {SDP_NAME("yes"), SDP_NAME("no")};

// Missing-value messages, indexed by parameter (null: the parameter reads no value).
const char *const kMissing[P_COUNT] = {
    "%s Warning: No annexa value specified for fmtp attribute.", "%s Warning: No annexb value specified for fmtp attribute.",
    "%s Warning: No bitrate value specified for fmtp attribute.", "%s Warning: No qcif value specified for fmtp attribute.",
    "%s Warning: No cif value specified for fmtp attribute.", "%s Warning: No maxbr value specified for fmtp attribute.",
    "%s Warning: No sqcif value specified for fmtp attribute.", "%s Warning: No cif4 value specified for fmtp attribute.",
    "%s Warning: No cif16 value specified for fmtp attribute.", "%s Warning: No CUSTOM value specified for fmtp attribute.",
    "%s Warning: No PAR value specified for fmtp attribute.", "%s Warning: No CPCF value specified for fmtp attribute.",
    "%s Warning: No BPP value specified for fmtp attribute.", "%s Warning: No HRD value specified for fmtp attribute.",
    "%s Warning: No PROFILE value specified for fmtp attribute.", "%s Warning: No LEVEL value specified for fmtp attribute.",
    nullptr, "%s Warning: No profile-level-id value specified for fmtp attribute.",
    "%s Warning: No parameter-sets value specified for fmtp attribute.",
    "%s Warning: No packetization mode value specified for fmtp attribute.",
    "%s Warning: No interleaving depth value specified for fmtp attribute.",
    "%s Warning: deint buf req value specified for fmtp attribute.",
    "%s Warning: No max_don_diff value specified for fmtp attribute.",
    "%s Warning: No init_buf_time value specified for fmtp attribute.", "%s Warning: No mx-mbps value specified for fmtp attribute.",
    "%s Warning: No max_fs value specified for fmtp attribute.", "%s Warning: No max_cpb value specified for fmtp attribute.",
    "%s Warning: No max dpb value specified for fmtp attribute.", "%s Warning: No max_br value specified for fmtp attribute.",
    "%s Warning: No red pic_cap value specified for fmtp attribute.",
    "%s Warning: No deint_buf_cap value specified for fmtp attribute.",
    "%s Warning: No max_rcmd_nalu_size value specified for fmtp attribute.",
    "%s Warning: No parameter add value specified for fmtp attribute.", nullptr, nullptr, nullptr, nullptr, nullptr,
    "%s Warning: No Annex K value specified for fmtp attribute.", "%s Warning: No Annex N value specified for fmtp attribute.",
    "%s Warning: No Annex P value specified for fmtp attribute.", "%s Warning: No mode value specified for fmtp attribute.",
    "%s Warning: No level-asymmetry-allowed specified for fmtp attribute.",
    "%s Warning: No max_fps value specified for fmtp attribute."};

// Reads a number the way atoi does (leading blanks and sign, digits up to the first other
// character) without overflowing.
long long fmtp_atoi(const char *s) {
    while (*s == ' ' || *s == '\t') ++s;
    // The sign is kept aside and applied at the end, so the digit loop works on non-negative
    // values alone. Text with no digits yields 0, which the callers that refuse 0 then treat as
    // invalid.
    bool neg = false;
    if (*s == '+' || *s == '-') neg = (*s++ == '-');
    long long v = 0;
    for (; *s >= '0' && *s <= '9'; ++s) {
        v = v * 10 + (*s - '0');
        // The clamp value is 0x100000000, whose low 32 bits are all zero. So 4294967295 is read
        // exactly, while 4294967296 and anything longer come out as 0 from both fmtp_u16 and
        // fmtp_u32. Clamping on every digit keeps the next multiplication by 10 far inside the
        // range of long long.
        if (v > 0xFFFFFFFFLL) v = 0xFFFFFFFFLL + 1;  // saturate; only the low bits matter
    }
    return neg ? -v : v;
}
// Goes through uint64_t so that a negative number converts by modular arithmetic: "-1" becomes
// 65535, which the upper-limit checks in the parser then refuse.
uint16_t fmtp_u16(const char *s) { return (uint16_t)(uint64_t)fmtp_atoi(s); }
// Keeps the low 32 bits, so a number too large for the field arrives as 0 because of the clamp in
// fmtp_atoi.
uint32_t fmtp_u32(const char *s) { return (uint32_t)(uint64_t)fmtp_atoi(s); }

// strtok-like cut of `src` at `delims` (empty pieces skipped): copies piece n (from 0) into out.
bool fmtp_piece(const char *src, const sdp_delims &delims, int n, char *out, size_t out_size) {
    // Counts non-empty pieces, starting at -1 so that the first one found is number 0. In
    // "352,,288" piece 1 is "288", since the run of commas is skipped as a whole.
    int idx = -1;
    const char *p = src;
    while (*p) {
        while (*p && delims.is_delim(*p)) ++p;
        // Trailing delimiters end the scan here, so they do not count as an extra empty piece.
        if (!*p) break;
        const char *start = p;
        while (*p && !delims.is_delim(*p)) ++p;
        if (++idx == n) {
            size_t len = (size_t)(p - start);
            // A piece that does not fit is cut to out_size - 1 characters, which leaves room for
            // the terminator. out_size must therefore be at least 1.
            if (len >= out_size) len = out_size - 1;
            memcpy(out, start, len);
            out[len] = '\0';
            return true;
        }
    }
    // With fewer than n + 1 pieces, out is left untouched, so callers must test the result before
    // reading it.
    return false;
}

// msg is used as the format string with debug_str as its one argument, so it must contain exactly
// one %s and no other conversion. Messages that also print a value have to call SDP_WARN
// themselves.
sdp_result_code_e fmtp_reject(sdp_description_t *sdp_p, const char *msg) {
    SDP_WARN(sdp_p, msg, sdp_p->debug_str);
    return sdp_fail_param(sdp_p);
}

constexpr sdp_delims kComma{","};
constexpr sdp_delims kDot{"."};

// Stores the set as one bit per event, spread over an array of words. There is no bounds check
// here: the caller must already have limited ev to SDP_NE_MAX_EVENT, as sdp_parse_fmtp_events
// does.
void fmtp_set_event(sdp_fmtp_params_t &f, unsigned ev) { f.event_bits[ev / SDP_NE_BITS_PER_WORD] |= 1u << (ev % SDP_NE_BITS_PER_WORD); }
}  // namespace

// Prepares a record that is filled in by code rather than parsed from a line. The zeroing comes
// first because the assignments after it replace the few fields for which zero would be a real
// value or the wrong default.
void sdp_set_fmtp_add_defaults(sdp_fmtp_params_t *f) {
    memset(f, 0, sizeof *f);
    f->format = SDP_FMTP_FORMAT_NONE;
    // 255 and the 2 below are outside the values the builder writes for these fields, so they
    // stand for "not set". The parser uses 0 and 1 as starting values instead and relies on
    // present_flags to tell that nothing was given.
    f->packetization_mode = 255;
    f->level_asymmetry_allowed = 2;
    // Zero is a valid PROFILE and LEVEL, so absence needs its own marker instead of the cleared
    // value.
    f->profile = (int16_t)SDP_INVALID_VALUE;
    f->level = (int16_t)SDP_INVALID_VALUE;
    // True is the state the builder leaves unwritten; it writes parameter-add only when this is
    // false.
    f->parameter_add = true;
}

// Reads the named-event list «0-15,16»: numbers above 255 are refused (never wrapped), a range
// is checked before it is narrowed, and event 0 alone is a valid set.
static sdp_result_code_e sdp_parse_fmtp_events(sdp_description_t *sdp_p, sdp_fmtp_params_t &f, const char *ptr) {
    char tok[SDP_MAX_STRING_LEN + 1];
    sdp_result_code_e result;
    // Becomes true once at least one bit is set, which is how event 0 alone counts as a valid list
    // although event_max then stays 0.
    bool any = false;
    for (;;) {
        // A comma or blank ends a token, so "0-15,16" gives "0-15" and then "16". The function
        // stops at the first call that yields no token.
        ptr = sdp_getnextstrtok(ptr, tok, sizeof tok, SDP_DELIM_COMMA_BLANK, &result);
        if (result != SDP_SUCCESS) break;
        const char *t = tok;
        while (*t == '-') ++t;
        // Searched after the leading dashes are skipped, so a dash found here separates two
        // numbers. Without one, the single number serves as both ends: "16" is handled as the
        // range 16 to 16.
        const char *dash = strchr(t, '-');
        const size_t first_len = dash ? (size_t)(dash - t) : strlen(t);
        const char *last_txt = dash ? dash + 1 : t;
        // The last number runs to the end of the token, so in "1-2-3" it would be "2-3", which is
        // not all digits and gets the list refused.
        const size_t last_len = dash ? strlen(last_txt) : first_len;
        // Digits only, and no event above 255: anything else is refused, never wrapped.
        uint32_t first = 0, last = 0;
        if (!sdp_decimal_fits(t, first_len, SDP_NE_MAX_EVENT, &first) || !sdp_decimal_fits(last_txt, last_len, SDP_NE_MAX_EVENT, &last)) {
            return fmtp_reject(sdp_p, "%s Warning: Invalid named events specified for fmtp attribute.");
        }
        // Both ends are included: "0-15" sets sixteen bits. A reversed range such as "15-0" sets
        // none and leaves the any flag unchanged, so on its own it ends in the failure below.
        for (uint32_t ev = first; ev <= last; ++ev) {
            fmtp_set_event(f, ev);
            any = true;
        }
        // Tracks the highest event seen, not the latest: after "32,0-15" it is still 32. The
        // builder stops scanning at this value, so it must not fall below the highest bit set.
        if (first <= last && last > f.event_max) f.event_max = last;
        f.format = SDP_FMTP_FORMAT_EVENTS;
    }
    if (!any) return fmtp_reject(sdp_p, "%s Warning: No named events specified for fmtp attribute.");
    return SDP_SUCCESS;
}

// The five trace lines of a parsed codec fmtp record, in the order operators know them.
static void sdp_trace_fmtp_codec(sdp_description_t *sdp_p, const char *name, const sdp_fmtp_params_t &f) {
    SDP_TRACE(sdp_p,
              "%s Parsed a=%s, payload type %u, bitrate %lu, mode %u QCIF = %u, CIF = %u, MAXBR= %u, SQCIF=%u, CIF4= %u, "
              "CIF16=%u, CUSTOM=%u,%u,%u , PAR=%u:%u,CPCF=%u, BPP=%u, HRD=%u \n",
              sdp_p->debug_str, name, (unsigned)f.payload_type, (unsigned long)f.bitrate, (unsigned)f.mode,
              (unsigned)f.qcif, (unsigned)f.cif, (unsigned)f.maxbr, (unsigned)f.sqcif, (unsigned)f.cif4,
              (unsigned)f.cif16, (unsigned)f.custom_x, (unsigned)f.custom_y, (unsigned)f.custom_mpi,
              (unsigned)f.par_width, (unsigned)f.par_height, (unsigned)f.cpcf, (unsigned)f.bpp, (unsigned)f.hrd);
    SDP_TRACE(sdp_p, "%s Parsed a=%s, payload type %u,PROFILE=%u,LEVEL=%u, INTERLACE - %s", sdp_p->debug_str, name,
              (unsigned)f.payload_type, (unsigned)f.profile, (unsigned)f.level, f.interlace ? "YES" : "NO");
    SDP_TRACE(sdp_p,
              "%s Parsed H.264 attributes: profile-level-id=%s, parameter-sets=%s, packetization-mode=%d "
              "level-asymmetry-allowed=%d interleaving-depth=%d deint-buf-req=%lu max-don-diff=%lu, init_buf-time=%lu\n",
              sdp_p->debug_str, f.profile_level_id, f.parameter_sets, (int)f.packetization_mode,
              (int)f.level_asymmetry_allowed, (int)f.interleaving_depth, (unsigned long)f.deint_buf_req,
              (unsigned long)f.max_don_diff, (unsigned long)f.init_buf_time);
    SDP_TRACE(sdp_p,
              "\n%s Parsed H.264 opt attributes: max-mbps=%lu, max-fs=%lu, max-cpb=%lu max-dpb=%lu max-br=%lu "
              "redundant-pic-cap=%d, deint-buf-cap=%lu, max-rcmd-nalu-size=%lu , parameter-add=%d\n",
              sdp_p->debug_str, (unsigned long)f.max_mbps, (unsigned long)f.max_fs, (unsigned long)f.max_cpb,
              (unsigned long)f.max_dpb, (unsigned long)f.max_br, (int)f.redundant_pic_cap,
              (unsigned long)f.deint_buf_cap, (unsigned long)f.max_rcmd_nalu_size, (int)f.parameter_add);
    SDP_TRACE(sdp_p, "%s Parsed annexes are : D=%d F=%d I=%d J=%d T=%d, K=%d N=%d P=%d,%d\n", sdp_p->debug_str,
              (int)f.annex_d, (int)f.annex_f, (int)f.annex_i, (int)f.annex_j, (int)f.annex_t, (int)f.annex_k,
              (int)f.annex_n, (int)f.annex_p_picture_resize, (int)f.annex_p_warp);
}

// Reads the payload type, then walks the rest of the line as parameter names with optional values.
// If no parameter is recognised, the same text is read again as a list of named events. A rejected
// value fails the whole attribute at once, and fields stored before it keep their new values.
sdp_result_code_e sdp_parse_attr_fmtp(sdp_description_t *sdp_p, sdp_attr_t *attr_p, const char *ptr) {
    sdp_fmtp_params_t &f = attr_p->attr.fmtp;
    sdp_result_code_e result;
    uint32_t pt = sdp_getnextnumtok(ptr, &ptr, SDP_DELIM_BLANK, &result);
    if (result != SDP_SUCCESS) return fmtp_reject(sdp_p, "%s Warning: No payload type specified for fmtp attribute.");
    f.payload_type = (uint16_t)pt;
    // Only the fields assigned from here to the profile and level lines are reset. The others,
    // including the event bits, event_max and the annex flags, keep whatever the caller's record
    // holds.
    f.format = SDP_FMTP_FORMAT_NONE;
    f.parameter_add = true;
    // Tells a value that was given apart from a starting value that happens to be equal, for
    // example packetization-mode=0 on the line from the 0 assigned just below.
    f.present_flags = 0;
    f.packetization_mode = 0;
    f.level_asymmetry_allowed = 1;
    // A parsed record writes back only what its line gave: no PROFILE/LEVEL or H.264 defaults
    // appear on, say, a G.729 line.
    f.profile = (int16_t)SDP_INVALID_VALUE;
    f.level = (int16_t)SDP_INVALID_VALUE;

    // Work on a private copy of this line only; "/" separates parameters like ";". The copy
    // lives on the stack unless the line is unusually long.
    size_t line_len = sdp_line_length(ptr);
    char local[512];
    // The strict comparison leaves room for the terminator: 511 characters still fit in local,
    // while 512 need an allocation of 513 bytes.
    char *copy = line_len < sizeof local ? local : static_cast<char *>(zpr_malloc(line_len + 1));
    if (copy == nullptr) return SDP_FAILURE;
    memcpy(copy, ptr, line_len);
    copy[line_len] = '\0';
    // After each hit the search resumes one character further with the remaining length. If the
    // last character was a slash, that length is 0 and memchr returns null, which ends the loop
    // inside the buffer.
    for (char *c = copy; (c = static_cast<char *>(memchr(c, '/', line_len - (size_t)(c - copy)))) != nullptr; ++c) *c = ';';
    // Frees the copy on every way out, including the many early returns in the switch. Comparing
    // with local keeps the stack buffer from being passed to zpr_free. The event parser also reads
    // the copy, and its call finishes before this destructor runs.
    struct Releaser {
        char *p;
        const char *local;
        ~Releaser() {
            if (p != local) zpr_free(p);
        }
    } releaser{copy, local};

    // These live outside the loop and start at 0, which means "not read yet". The checks in
    // CUSTOM, PAR and CPCF rely on that to notice a missing part.
    uint16_t custom[3] = {0, 0, 0};
    uint16_t par[2] = {0, 0};
    uint16_t cpcf = 0;
    // Stays false as long as no known parameter has been taken, and that decides at the end
    // whether the text is tried as an event list.
    bool recognised = false;
    char name[SDP_MAX_STRING_LEN + 1], value_tok[SDP_MAX_STRING_LEN + 1];
    const char *p = copy;
    for (;;) {
        p = sdp_getnextstrtok(p, name, sizeof name, SDP_DELIM_EQUALS_BLANK, &result);
        if (result != SDP_SUCCESS) break;
        // The negative result is also the normal route for event lists: "0-15" matches no name and
        // reaches the end of the line, so the loop stops with recognised still false.
        int param = kFmtpParamIndex.find(sdp_fmtp_codec_param, name, strlen(name));
        if (param < 0) {
            if (*p == '\0') {
                // The last word of the line may carry H.263 annex letters run together.
                SDP_TRACE(sdp_p, "%s Annexes are possibly there for this fmtp %s  tmp: %s line\n", sdp_p->debug_str, p, name);
                // Every ";" piece of the word is searched for the letters, so the whole word is.
                for (const char *c = name; *c != '\0'; ++c) {
                    switch (*c) {
                    case 'D': f.annex_d = true; break;
                    case 'F': f.annex_f = true; break;
                    case 'I': f.annex_i = true; break;
                    case 'J': f.annex_j = true; break;
                    case 'T': f.annex_t = true; break;
                    default: break;
                    }
                }
                // Leaves the parameter loop, not the letter loop, since no text remains after this
                // word.
                break;
            }
            if (*p) ++p;
            continue;
        }
        const char *value = nullptr;
        // The message table doubles as the list of parameters that take a value. INTERLACE and the
        // annexes D, F, I, J and T have a null entry, so value stays null for them and their cases
        // must not read it.
        if (kMissing[param] != nullptr) {
            const char *after = sdp_getnextstrtok(p, value_tok, sizeof value_tok, SDP_DELIM_SEMICOLON_BLANK, &result);
            if (result != SDP_SUCCESS) return fmtp_reject(sdp_p, kMissing[param]);
            p = after;
            // The name token ends at the equals sign without consuming it, so the value token
            // still begins with that sign. For "QCIF=2" value_tok is "=2" and value points at "2".
            value = value_tok + 1;
        }
        // A case clears this when it warns about a bad value but lets the line go on. That
        // parameter then affects neither recognised nor format, unlike fmtp_reject, which ends the
        // parse.
        bool accepted = true;
        switch (param) {
        case P_ANNEXA:
        case P_ANNEXB: {
            int yn = sdp_name_lookup(value, sdp_fmtp_codec_param_val, 2);
            if (yn < 0) {
                return fmtp_reject(sdp_p, param == P_ANNEXA
                                              ? "%s Warning: Invalid annexa value specified for fmtp attribute.Valid values = yes/no"
                                              : "%s Warning: Invalid annexb value specified for fmtp attribute. Valid values are yes/no");
            }
            if (param == P_ANNEXA) {
                f.annexa = (yn == 0);
                // Recorded separately because annexa=no and no annexa at all both leave f.annexa
                // false, yet only the first must be written back.
                f.annexa_present = true;
            } else {
                f.annexb = (yn == 0);
                f.annexb_present = true;
            }
            break;
        }
        case P_BITRATE:
            f.bitrate = fmtp_u32(value);
            // Zero also covers text without digits and numbers beyond 32 bits, since fmtp_u32
            // returns 0 for both. The builder reads a zero bitrate as absent.
            if (f.bitrate == 0) return fmtp_reject(sdp_p, "%s Warning: Invaild bitrate specified for fmtp attribute.");
            break;
        case P_MODE: f.mode = fmtp_u32(value); break;
        case P_QCIF: case P_CIF: case P_SQCIF: case P_CIF4: case P_CIF16: {
            uint16_t v = fmtp_u16(value);
            // The accepted range is 1 to 32 inclusive. Refusing 0 matters beyond the range itself,
            // because the builder leaves out a picture size whose field is 0.
            if (v < 1 || v > 32) {
                // These two messages print the offending number and need a second argument, so
                // they cannot go through fmtp_reject.
                if (param == P_QCIF || param == P_CIF) {
                    SDP_WARN(sdp_p, param == P_QCIF ? "%s Warning: Invaild qcif: %u specified for fmtp attribute."
                                                    : "%s Warning: Invaild cif: %u specified for fmtp attribute.",
                             sdp_p->debug_str, (unsigned)v);
                    return sdp_fail_param(sdp_p);
                }
                return fmtp_reject(sdp_p, param == P_SQCIF  ? "%s Warning: Invaild sqcif specified for fmtp attribute."
                                          : param == P_CIF4 ? "%s Warning: Invaild cif4 specified for fmtp attribute."
                                                            : "%s Warning: Invaild cif16 specified for fmtp attribute.");
            }
            (param == P_QCIF ? f.qcif : param == P_CIF ? f.cif : param == P_SQCIF ? f.sqcif : param == P_CIF4 ? f.cif4 : f.cif16) = v;
            break;
        }
        case P_MAXBR: case P_BPP: case P_HRD: case P_INTERLEAVING_DEPTH: case P_K: case P_N: {
            uint16_t v = fmtp_u16(value);
            // Zero means "not given" for all six fields when the record is written, so it is
            // refused here instead of being stored and then silently dropped.
            if (v == 0) {
                return fmtp_reject(sdp_p, param == P_MAXBR ? "%s Warning: Invaild maxbr specified for fmtp attribute."
                                          : param == P_BPP ? "%s Warning: Invaild BPP value specified for fmtp attribute."
                                          : param == P_HRD ? "%s Warning: Invaild HRD value specified for fmtp attribute."
                                          : param == P_K   ? "%s Warning: Invaild annex K value specified for fmtp attribute."
                                          : param == P_N   ? "%s Warning: Invaild annex N value specified for fmtp attribute."
                                                   : "%s Warning: Invaild interleaving depth value specified for fmtp attribute.");
            }
            (param == P_MAXBR ? f.maxbr : param == P_BPP ? f.bpp : param == P_HRD ? f.hrd : param == P_K ? f.annex_k
                              : param == P_N ? f.annex_n : f.interleaving_depth) = v;
            break;
        }
        case P_CUSTOM: {
            char piece[SDP_MAX_STRING_LEN + 1];
            // Reads the first three comma-separated pieces, so "352,288,2" gives x 352, y 288 and
            // MPI 2. A fourth piece would be ignored, and a missing one leaves its zero for the
            // check below to catch.
            for (int i = 0; i < 3; ++i) {
                if (fmtp_piece(value, kComma, i, piece, sizeof piece)) custom[i] = fmtp_u16(piece);
            }
            if (custom[0] == 0 || custom[1] == 0 || custom[2] == 0)
                return fmtp_reject(sdp_p, "%s Warning: Invaild CUSTOM x/y/MPI values specified for fmtp attribute.");
            f.custom_x = custom[0];
            f.custom_y = custom[1];
            f.custom_mpi = custom[2];
            break;
        }
        case P_PAR: {
            // First piece cut at ":", later pieces at ","; the last later piece is the height.
            char piece[SDP_MAX_STRING_LEN + 1];
            // "12:11" gives width 12 and height 11. Without a colon the height is not read from
            // this value, so "PAR=12" alone on a line fails the check for zero.
            const char *colon = strchr(value, ':');
            if (fmtp_piece(value, SDP_DELIM_COLON, 0, piece, sizeof piece)) par[0] = fmtp_u16(piece);
            if (colon != nullptr) {
                for (int i = 0; fmtp_piece(colon + 1, kComma, i, piece, sizeof piece); ++i) par[1] = fmtp_u16(piece);
            }
            if (par[0] == 0 || par[1] == 0)
                return fmtp_reject(sdp_p, "%s Warning: Invaild par (height or width) values specified for fmtp attribute.");
            f.par_width = par[0];
            f.par_height = par[1];
            break;
        }
        case P_CPCF: {
            char piece[SDP_MAX_STRING_LEN + 1];
            // The part after the first dot is dropped: "36.5" is stored as 36.
            if (fmtp_piece(value, kDot, 0, piece, sizeof piece)) cpcf = fmtp_u16(piece);
            if (cpcf == 0) return fmtp_reject(sdp_p, "%s Warning: Invaild CPCF value specified for fmtp attribute.");
            f.cpcf = cpcf;
            break;
        }
        case P_PROFILE: {
            uint16_t v = fmtp_u16(value);
            // Zero is accepted here, and likewise for LEVEL, so the builder tests these two fields
            // for being negative instead of zero. "-1" reads as 65535 and is refused by this
            // limit.
            if (v > 10) return fmtp_reject(sdp_p, "%s Warning: Invaild PROFILE value specified for fmtp attribute.");
            f.profile = (int16_t)v;
            break;
        }
        case P_LEVEL: {
            uint16_t v = fmtp_u16(value);
            if (v > 100) return fmtp_reject(sdp_p, "%s Warning: Invaild LEVEL value specified for fmtp attribute.");
            f.level = (int16_t)v;
            break;
        }
        case P_INTERLACE: f.interlace = true; break;
        case P_D: f.annex_d = true; break;
        case P_F: f.annex_f = true; break;
        case P_I: f.annex_i = true; break;
        case P_J: f.annex_j = true; break;
        case P_T: f.annex_t = true; break;
        case P_PROFILE_LEVEL_ID: sstrncpy(f.profile_level_id, value, sizeof f.profile_level_id); break;
        case P_PARAMETER_SETS: sstrncpy(f.parameter_sets, value, sizeof f.parameter_sets); break;
        case P_PACK_MODE: {
            uint16_t v = fmtp_u16(value);
            if (v > 2) {
                SDP_WARN(sdp_p, "%s Warning: Invaild Pack mode value specified for fmtp attribute.", sdp_p->debug_str);
                // The value is skipped but the line goes on. For a line holding only
                // packetization-mode=3, recognised stays false, the text goes to the event parser,
                // and the attribute fails there because the text is not a number list.
                accepted = false;
            } else {
                f.packetization_mode = v;
                f.present_flags |= SDP_FMTP_HAS_PACK_MODE;
            }
            break;
        }
        case P_LEVEL_ASYMMETRY: {
            uint32_t v = fmtp_u32(value);
            if (v > 1) {
                SDP_WARN(sdp_p, "%s Warning: Invaild  level-asymmetry-allowed value specified for fmtp attribute.", sdp_p->debug_str);
                accepted = false;
            } else {
                f.level_asymmetry_allowed = (uint16_t)v;
                // The starting value 1 is also a valid given value, so this flag is what lets the
                // builder write the parameter.
                f.present_flags |= SDP_FMTP_HAS_LEVEL_ASYMMETRY;
            }
            break;
        }
        case P_DEINT_BUF_REQ: case P_INIT_BUF_TIME: case P_DEINT_BUF_CAP: case P_MAX_RCMD_NALU_SIZE: {
            uint32_t v;
            // v is assigned here only as the output of sdp_checkrange, so it must not be used when
            // the call fails; the break below skips the stores.
            if (!sdp_checkrange(sdp_p, value, &v)) {
                SDP_WARN(sdp_p,
                         param == P_DEINT_BUF_REQ   ? "%s Warning: Invaild  deint_buf_req value specified for fmtp attribute."
                         : param == P_INIT_BUF_TIME ? "%s Warning: Invaild  init_buf_time value specified for fmtp attribute."
                         : param == P_DEINT_BUF_CAP ? "%s Warning: Invaild deint_buf_cap value specified for fmtp attribute."
                                                    : "%s Warning: Invaild  max_rcmd_nalu_size value specified for fmtp attribute.",
                         sdp_p->debug_str);
                accepted = false;
                break;
            }
            // Presence is kept as a flag for these four, so the builder does not depend on the
            // number being non-zero.
            if (param == P_DEINT_BUF_REQ) { f.deint_buf_req = v; f.present_flags |= SDP_FMTP_HAS_DEINT_BUF_REQ; }
            else if (param == P_INIT_BUF_TIME) { f.init_buf_time = v; f.present_flags |= SDP_FMTP_HAS_INIT_BUF_TIME; }
            else if (param == P_DEINT_BUF_CAP) { f.deint_buf_cap = v; f.present_flags |= SDP_FMTP_HAS_DEINT_BUF_CAP; }
            else { f.max_rcmd_nalu_size = v; f.present_flags |= SDP_FMTP_HAS_MAX_RCMD_NALU_SIZE; }
            break;
        }
        case P_MAX_DON_DIFF: case P_MAX_MBPS: case P_MAX_FS: case P_MAX_CPB: case P_MAX_DPB: case P_MAX_BR: case P_MAX_FPS: {
            uint32_t v = fmtp_u32(value);
            // Zero marks these limits as absent in the record, so a given zero is refused, as is
            // text without digits or a number beyond 32 bits.
            if (v == 0) {
                return fmtp_reject(sdp_p, param == P_MAX_DON_DIFF ? "%s Warning: Invaild max_don_diff value specified for fmtp attribute."
                                          : param == P_MAX_MBPS   ? "%s Warning: Invaild max_mbps value specified for fmtp attribute."
                                          : param == P_MAX_FS     ? "%s Warning: Invaild max_fs value specified for fmtp attribute."
                                          : param == P_MAX_CPB    ? "%s Warning: Invaild max_cpb value specified for fmtp attribute."
                                          : param == P_MAX_DPB    ? "%s Warning: Invaild max_dpb value specified for fmtp attribute."
                                          : param == P_MAX_BR     ? "%s Warning: Invaild max_br value specified for fmtp attribute."
                                                                  : "%s Warning: Invaild max_fps value specified for fmtp attribute.");
            }
            (param == P_MAX_DON_DIFF ? f.max_don_diff : param == P_MAX_MBPS ? f.max_mbps : param == P_MAX_FS ? f.max_fs
             : param == P_MAX_CPB ? f.max_cpb : param == P_MAX_DPB ? f.max_dpb : param == P_MAX_BR ? f.max_br : f.max_fps) = v;
            break;
        }
        // Only the number 1 turns this on. Any other value clears it without a warning and still
        // counts as an accepted parameter.
        case P_REDUNDANT_PIC_CAP: f.redundant_pic_cap = fmtp_u16(value) == 1; break;
        case P_PARAMETER_ADD: {
            uint16_t v = fmtp_u16(value);
            if (v > 1) SDP_WARN(sdp_p, "%s Warning: Invalid parameter add value specified for fmtp attribute.", sdp_p->debug_str);
            else f.parameter_add = (v == 1);
            // Set even when the value is out of range, so a line with nothing but parameter-add
            // does not fall through to the event parser. Clearing accepted then leaves the choice
            // of format to the special case after the switch.
            recognised = true;
            accepted = false;
            break;
        }
        case P_P: {
            char piece[SDP_MAX_STRING_LEN + 1];
            // Both parts are cleared first, so a second P on the line does not inherit a piece
            // from the first. "P=1" leaves the warp part at 0.
            f.annex_p_picture_resize = f.annex_p_warp = 0;
            if (fmtp_piece(value, kComma, 0, piece, sizeof piece)) f.annex_p_picture_resize = fmtp_u16(piece);
            if (fmtp_piece(value, kComma, 1, piece, sizeof piece)) f.annex_p_warp = fmtp_u16(piece);
            break;
        }
        default: break;
        }
        // The last accepted parameter decides the format. parameter-add changes it only when it is
        // still NONE: alone on a line it selects the codec form, while after mode=20 the mode form
        // stays.
        if (accepted) {
            recognised = true;
            f.format = (param == P_MODE) ? SDP_FMTP_FORMAT_MODE : SDP_FMTP_FORMAT_CODEC;
        } else if (param == P_PARAMETER_ADD && f.format == SDP_FMTP_FORMAT_NONE) {
            f.format = SDP_FMTP_FORMAT_CODEC;
        }
        if (*p == '\0') break;
        // Steps over the delimiter that ended the last token, so that the next name starts after
        // it. The check above keeps this from moving past the terminator.
        ++p;
    }
    if (recognised) {
        sdp_trace_fmtp_codec(sdp_p, sdp_get_attr_name(attr_p->type), f);
        return SDP_SUCCESS;
    }
    // Starts again from the beginning of the copy. The loop copied its tokens into separate
    // buffers and moved only its own pointer, so the text is still complete.
    sdp_result_code_e rc = sdp_parse_fmtp_events(sdp_p, f, copy);
    if (rc == SDP_SUCCESS)
        SDP_TRACE(sdp_p, "%s Parsed a=%s, payload type %u, ", sdp_p->debug_str, sdp_get_attr_name(attr_p->type), (unsigned)f.payload_type);
    return rc;
}

// Writes the named-event set as runs "0-15,32": commas only between runs.
static void sdp_build_fmtp_events(sdp_description_t *sdp_p, const sdp_fmtp_params_t &f, char **bufp, char *end) {
    // event_max is capped before it bounds the scan, so a record filled in elsewhere with a larger
    // number cannot lead to a read beyond the last event's word.
    uint32_t max = f.event_max > SDP_NE_MAX_EVENT ? SDP_NE_MAX_EVENT : f.event_max;
    bool first_run = true;
    uint32_t ev = 0;
    // Reverses fmtp_set_event: the quotient picks the word and the remainder the bit, so both must
    // keep using the same word size.
    auto present = [&](uint32_t e) { return (f.event_bits[e / SDP_NE_BITS_PER_WORD] >> (e % SDP_NE_BITS_PER_WORD)) & 1u; };
    while (ev <= max) {
        if (!present(ev)) {
            ++ev;
            continue;
        }
        // For events 0 to 15 and 32, start is 0 and the inner loop moves ev to 15, giving "0-15".
        // The scan then passes 16 to 31 and finds 32 as a run of one, written without a dash.
        uint32_t start = ev;
        while (ev + 1 <= max && present(ev + 1)) ++ev;
        const char *sep = first_run ? "" : ",";
        if (start == ev) sdp_append(sdp_p, bufp, end, "%s%u", sep, (unsigned)(uint8_t)start);
        else sdp_append(sdp_p, bufp, end, "%s%u-%u", sep, (unsigned)(uint8_t)start, (unsigned)(uint8_t)ev);
        first_run = false;
        // Moves past the run just written. ev is 32 bits wide, so it can step beyond the highest
        // event and end the loop instead of wrapping to 0.
        ++ev;
    }
}

// Writes the attribute line from the record, choosing the layout by format. Parameters come out in
// the fixed order below, not in the order they were received: a line with CIF before QCIF is
// written with QCIF first.
sdp_result_code_e sdp_build_attr_fmtp(sdp_description_t *sdp_p, sdp_attr_t *attr_p, char **bufp, uint16_t len) {
    const sdp_fmtp_params_t &f = attr_p->attr.fmtp;
    // Every append gets this same limit, while bufp carries the write position from one call to
    // the next.
    char *end = *bufp + len;
    sdp_append(sdp_p, bufp, end, "a=%s:%u ", sdp_get_attr_name(attr_p->type), (unsigned)f.payload_type);
    if (f.format == SDP_FMTP_FORMAT_CODEC) {
        bool first = true;
        // Writes the separator before each parameter except the first, so no semicolon is left at
        // the end whichever parameters are present: a bitrate and a CIF value give
        // "bitrate=64000;CIF=1".
        auto put = [&](const char *fmt, auto... args) {
            if (!first) sdp_append(sdp_p, bufp, end, ";");
            sdp_append(sdp_p, bufp, end, fmt, args...);
            first = false;
        };
        // For the plain numeric fields, zero means absent. This matches the parser, which refuses
        // a zero for bitrate, the picture sizes and the similar limits.
        if (f.bitrate) put("bitrate=%u", f.bitrate);
        if (f.annexa_present) put("annexa=%s", f.annexa ? "yes" : "no");
        if (f.annexb_present) put("annexb=%s", f.annexb ? "yes" : "no");
        if (f.qcif) put("QCIF=%u", (unsigned)f.qcif);
        if (f.cif) put("CIF=%u", (unsigned)f.cif);
        if (f.maxbr) put("MAXBR=%u", (unsigned)f.maxbr);
        if (f.sqcif) put("SQCIF=%u", (unsigned)f.sqcif);
        if (f.cif4) put("CIF4=%u", (unsigned)f.cif4);
        if (f.cif16) put("CIF16=%u", (unsigned)f.cif16);
        if (f.custom_x && f.custom_y && f.custom_mpi) put("CUSTOM=%u,%u,%u", (unsigned)f.custom_x, (unsigned)f.custom_y, (unsigned)f.custom_mpi);
        if (f.par_width && f.par_height) put("PAR=%u:%u", (unsigned)f.par_width, (unsigned)f.par_height);
        if (f.cpcf) put("CPCF=%u", (unsigned)f.cpcf);
        if (f.bpp) put("BPP=%u", (unsigned)f.bpp);
        if (f.hrd) put("HRD=%u", (unsigned)f.hrd);
        // Tested by sign because 0 is a valid profile; the cast comes after the test, so only
        // non-negative values are printed.
        if (f.profile >= 0) put("PROFILE=%u", (unsigned)f.profile);
        if (f.level >= 0) put("LEVEL=%u", (unsigned)f.level);
        if (f.interlace) put("%s", "INTERLACE");
        if (f.annex_d) put("%s", "D");
        if (f.annex_f) put("%s", "F");
        if (f.annex_i) put("%s", "I");
        if (f.annex_j) put("%s", "J");
        if (f.annex_t) put("%s", "T");
        if (f.annex_k) put("K=%u", (unsigned)f.annex_k);
        if (f.annex_n) put("N=%u", (unsigned)f.annex_n);
        if (f.annex_p_picture_resize && f.annex_p_warp) put("P=%d,%d", (int)f.annex_p_picture_resize, (int)f.annex_p_warp);
        if (f.profile_level_id[0]) put("profile-level-id=%s", f.profile_level_id);
        if (f.parameter_sets[0]) put("sprop-parameter-sets=%s", f.parameter_sets);
        if (f.packetization_mode < 2 && (f.present_flags & SDP_FMTP_HAS_PACK_MODE)) put("packetization-mode=%u", (unsigned)f.packetization_mode);
        if (f.level_asymmetry_allowed < 2 && (f.present_flags & SDP_FMTP_HAS_LEVEL_ASYMMETRY)) put("level-asymmetry-allowed=%u", (unsigned)f.level_asymmetry_allowed);
        if (f.interleaving_depth) put("sprop-interleaving-depth=%u", (unsigned)f.interleaving_depth);
        // The flag decides, not the value, so a stored 0 would still be written.
        if (f.present_flags & SDP_FMTP_HAS_DEINT_BUF_REQ) put("sprop-deint-buf-req=%u", f.deint_buf_req);
        if (f.max_don_diff) put("sprop-max-don-diff=%u", f.max_don_diff);
        if (f.present_flags & SDP_FMTP_HAS_INIT_BUF_TIME) put("sprop-init-buf-time=%u", f.init_buf_time);
        if (f.max_mbps) put("max-mbps=%u", f.max_mbps);
        if (f.max_fs) put("max-fs=%u", f.max_fs);
        if (f.max_cpb) put("max-cpb=%u", f.max_cpb);
        if (f.max_dpb) put("max-dpb=%u", f.max_dpb);
        if (f.max_br) put("max-br=%u", f.max_br);
        if (f.max_fps) put("max-fps=%u", f.max_fps);
        // The constant is enough because the parameter is written only when the flag is set; a
        // false flag is expressed by leaving it out.
        if (f.redundant_pic_cap) put("redundant-pic-cap=%u", 1u);
        if (f.present_flags & SDP_FMTP_HAS_DEINT_BUF_CAP) put("deint-buf-cap=%u", f.deint_buf_cap);
        if (f.present_flags & SDP_FMTP_HAS_MAX_RCMD_NALU_SIZE) put("max-rcmd-nalu-size=%u", f.max_rcmd_nalu_size);
        // Only the 0 form is ever written. True is the starting value in both the parser and
        // sdp_set_fmtp_add_defaults, so leaving it out reads back the same.
        if (!f.parameter_add) put("parameter-add=%u", 0u);
    } else if (f.format == SDP_FMTP_FORMAT_MODE) {
        sdp_append(sdp_p, bufp, end, "mode=%u", f.mode);
    }
    // Called whatever the format is. With no event bits set and event_max at 0, it tests event 0,
    // finds nothing and writes nothing, so codec and mode lines are unaffected.
    sdp_build_fmtp_events(sdp_p, f, bufp, end);
    sdp_append(sdp_p, bufp, end, "\r\n");
    return SDP_SUCCESS;
}
