// a=rtcp-fb: RTCP feedback capability (RFC 4585) with the codec-control messages of RFC 5104.
// A line with one feedback type keeps its parameter; a line listing several is kept in combined
// form, as flags.
#include <cstring>

#include "sipstack/sdp/sdp_private.h"

namespace {
// Walks one attribute value token by token and writes straight into the attribute's rtcp_fb. One
// branch method handles ack and nack, one trr-int and one ccm. A branch that meets the keyword of
// another type returns with that token unconsumed, and the outer loop in sdp_parse_attr_rtcp_fb
// hands it to the right branch. The parse stops when ended or failed is set.
struct FbParser {
    sdp_description_t *sdp_p;
    sdp_attr_t *attr_p;
    // Refers to the caller's attribute, not to a copy, so whatever was stored before a failure
    // stays there.
    sdp_rtcp_fb_t &fb;
    const char *ptr;
    char tok[SDP_MAX_STRING_LEN + 1];
    // True once a branch has acted on tok. While it is false, tok still waits for whoever looks
    // next, which is how one branch passes a keyword to another.
    bool consumed = false;
    // Set when the line holds more than one feedback type or parameter. Nothing clears it again,
    // so later branches only collect flags and skip parameters.
    bool combined = false;
    bool ended = false;  // the parse is over (successfully)
    bool failed = false;

    FbParser(sdp_description_t *s, sdp_attr_t *a, const char *p) : sdp_p(s), attr_p(a), fb(a->attr.rtcp_fb), ptr(p) { tok[0] = '\0'; }

    const char *name() const { return sdp_get_attr_name(attr_p->type); }
    // Must match tok, because is() relies on it; next_token() sets both together.
    size_t tok_len = 0;
    // A feedback word, ignoring case; its length is known where it is written.
    template <size_t N>
    bool is(const char (&w)[N]) const {
        // Comparing the length first makes this a whole-word match: "nack" is not taken for "ack",
        // nor "application" for "app".
        return N - 1 == tok_len && sdp_equal_nocase(tok, w, N - 1);
    }
    // Blanks end a token by default. The tmmbr parameter passes a set that also stops at '=', to
    // split a name from its value.
    bool next_token(const sdp_delims &delims = SDP_DELIM_BLANK) {
        sdp_result_code_e r;
        ptr = sdp_getnextstrtok(ptr, tok, sizeof tok, delims, &r);
        tok_len = strlen(tok);
        return r == SDP_SUCCESS;
    }
    // Leaves tok alone, so after a number has been read tok still holds the keyword before it.
    // Callers must have marked that keyword consumed.
    bool next_number(uint32_t *v) {
        sdp_result_code_e r;
        const char *save = ptr;
        *v = sdp_getnextnumtok(ptr, &ptr, SDP_DELIM_BLANK, &r);
        if (r != SDP_SUCCESS) ptr = save;  // a word that is not a number is read again
        return r == SDP_SUCCESS;
    }
    // Ends the parse with an error. The message must hold two %s, for the debug string and the
    // attribute name. The caller still has to return by itself.
    void fail(const char *msg) {
        SDP_WARN(sdp_p, msg, sdp_p->debug_str, name());
        sdp_count_param(sdp_p);
        failed = true;
    }
    // Logs and counts like fail() but leaves failed unset, so the parse goes on and can still
    // succeed.
    void warn_count(const char *msg) {
        SDP_WARN(sdp_p, msg, sdp_p->debug_str, name());
        sdp_count_param(sdp_p);
    }
    // Reads the next token when the current one is used; false ends the parse. Its progress
    // lines are logged whatever the debug flags say: they explain how a line became combined.
    bool advance_if_consumed(const char *branch) {
        // A token that was read but not yet used is kept. The first pass of each loop relies on
        // this, since its token was fetched before the loop.
        if (!consumed) return true;
        if (!next_token()) {
            ended = true;
            return false;
        }
        sdp_buginf("%s go extract next token - new cur_token:%s", branch, tok);
        sdp_buginf("%s go set indication for combined handling because more tokens than expected", branch);
        // A further word after a used one means the line lists several. "nack pli" ends before
        // reaching this point, while in "nack pli sli" the word sli gets here and turns the line
        // into combined form.
        combined = true;
        consumed = false;
        return true;
    }
    // The fields a branch leaves behind when it still holds one feedback type.
    void trace_result() {
        if (failed) return;
        const int type = (int)fb.fb_msg_type;
        // The combined form has no case here, so nothing is traced for it; its parameters have
        // been cleared by then.
        switch (fb.fb_msg_type) {
        case SDP_RTCP_FB_ACK:
            SDP_TRACE(sdp_p, "attr.rtcp_fb.fb_msg_type = %d", type);
            SDP_TRACE(sdp_p, "attr.rtcp_fb.ack.type = %d", (int)fb.param.ack.type);
            SDP_TRACE(sdp_p, "attr.rtcp_fb.ack.app.app_val = %s", fb.param.ack.app.app_val);
            break;
        case SDP_RTCP_FB_NACK:
            SDP_TRACE(sdp_p, "attr.rtcp_fb.fb_msg_type = %d", type);
            SDP_TRACE(sdp_p, "attr.rtcp_fb.nack.type = %d", (int)fb.param.nack.type);
            SDP_TRACE(sdp_p, "attr.rtcp_fb.nack.app.app_val = %s", fb.param.nack.app.app_val);
            break;
        case SDP_RTCP_FB_TRR_INT:
            SDP_TRACE(sdp_p, "attr.rtcp_fb.fb_msg_type = %d", type);
            SDP_TRACE(sdp_p, "attr.rtcp_fb.trr_int.interval_val = %d", (int)fb.param.trr_int.interval_val);
            break;
        case SDP_RTCP_FB_CCM:
            SDP_TRACE(sdp_p, "attr.rtcp_fb.fb_msg_type = %d", type);
            SDP_TRACE(sdp_p, "attr.rtcp_fb.ccm.type = %d", (int)fb.param.ccm.type);
            if (fb.param.ccm.type == SDP_RTCP_FB_CCM_TMMBR) {
                SDP_TRACE(sdp_p, "attr.rtcp_fb.ccm.tmmbr.session_max_packet_rate_val = %d",
                          (int)fb.param.ccm.tmmbr.session_max_packet_rate_val);
            } else if (fb.param.ccm.type == SDP_RTCP_FB_CCM_VBCM) {
                SDP_TRACE(sdp_p, "attr.rtcp_fb.ccm.vbcm.num_h271_payload_type = %d",
                          (int)fb.param.ccm.vbcm.num_h271_payload_type);
                for (int i = 0; i < fb.param.ccm.vbcm.num_h271_payload_type; ++i)
                    SDP_TRACE(sdp_p, "attr.rtcp_fb.ccm.vbcm.h271_payload_type_val[%d] = %d", i,
                              (int)fb.param.ccm.vbcm.h271_payload_type_val[i]);
            }
            break;
        default: break;
        }
    }
    // Wipes the parameters of whichever type was stored, but neither the payload number nor the
    // flags, which lie outside param.
    void clear_params() { memset(&fb.param, 0, sizeof fb.param); }

    // Serves ack and nack in one body: p and app point at the fields of the type in hand. The loop
    // takes sub-types until the line ends or another feedback keyword turns up.
    void ack_branch(bool nack) {
        fb.fb_msg_type = nack ? SDP_RTCP_FB_NACK : SDP_RTCP_FB_ACK;
        auto &p = nack ? fb.param.nack.type : fb.param.ack.type;
        char *app = nack ? fb.param.nack.app.app_val : fb.param.ack.app.app_val;
        app[0] = '\0';
        fb.combined_flags |= nack ? SDP_RTCP_FB_FLAG_NACK : SDP_RTCP_FB_FLAG_ACK;
        if (!next_token()) {
            // Type 1 stands for a bare "ack" or "nack" with no sub-type. The builder tests for the
            // same value and then writes nothing after the keyword.
            p = 1;
            ended = true;
            return;
        }
        // The token just read is a possible sub-type that nobody has looked at yet, so the loop
        // must not skip it.
        consumed = false;
        const char *branch = nack ? "nack" : "ack";
        for (;;) {
            sdp_buginf("%s loop processing - cur_token:%s", branch, tok);
            if (!advance_if_consumed(branch)) return;
            if (combined) {
                SDP_TRACE(sdp_p, "combined %s - token:%s", branch, tok);
                // Once several types are listed, the parameter of the first can no longer be kept,
                // so only combined_flags carries information from here on. In "nack pli ccm fir"
                // the stored pli type is wiped, but its flag stays.
                clear_params();
                fb.fb_msg_type = SDP_RTCP_FB_COMBINED;
                // Returns with the token unconsumed so that the outer loop can dispatch it. A
                // repeat of the branch's own keyword is not in the test: in "nack pli nack rpsi"
                // the second nack matches no sub-type and is passed over, and rpsi is still
                // flagged.
                if ((nack ? is("ack") : is("nack")) || is("trr-int") || is("ccm")) return;
            }
            consumed = true;
            if (!nack && is("rpsi")) {
                if (!combined) fb.param.ack.type = SDP_RTCP_FB_ACK_RPSI;
                fb.combined_flags |= SDP_RTCP_FB_FLAG_ACK_RPSI;
            } else if (nack && is("pli")) {
                if (!combined) fb.param.nack.type = SDP_RTCP_FB_NACK_PLI;
                fb.combined_flags |= SDP_RTCP_FB_FLAG_NACK_PLI;
            } else if (nack && is("sli")) {
                if (!combined) fb.param.nack.type = SDP_RTCP_FB_NACK_SLI;
                fb.combined_flags |= SDP_RTCP_FB_FLAG_NACK_SLI;
            } else if (nack && is("rpsi")) {
                if (!combined) fb.param.nack.type = SDP_RTCP_FB_NACK_RPSI;
                fb.combined_flags |= SDP_RTCP_FB_FLAG_NACK_RPSI;
            } else if (is("app")) {
                fb.combined_flags |= nack ? SDP_RTCP_FB_FLAG_NACK_APP : SDP_RTCP_FB_FLAG_ACK_APP;
                // Only a single type keeps the application text. In combined form the text is not
                // read here; it comes round as the next token.
                if (!combined) {
                    p = nack ? (uint32_t)SDP_RTCP_FB_NACK_APP : (uint32_t)SDP_RTCP_FB_ACK_APP;
                    // "app" with nothing after it is accepted: the type is stored and the value
                    // stays the empty string set on entry.
                    if (!next_token()) {
                        ended = true;
                        return;
                    }
                    sstrncpy(app, tok, SDP_MAX_STRING_LEN);
                }
            } else if (!nack && is("x-kestrava-vyr")) {
                if (!combined) fb.param.ack.type = SDP_RTCP_FB_ACK_X_KESTRAVA_VYR;
                fb.combined_flags |= SDP_RTCP_FB_FLAG_ACK_X_KESTRAVA_VYR;
            } else if (!combined) {
                // An unknown sub-type is stored as 0, which the setters do not accept as a type.
                // In combined form unknown words are dropped without a trace in the flags.
                p = 0;
            }
        }
    }

    void trr_branch() {
        sdp_buginf("trr-int processing - cur_token:%s", tok);
        fb.combined_flags |= SDP_RTCP_FB_FLAG_TRR_INT;
        consumed = true;
        // In combined form only the flag is recorded, and fb_msg_type keeps the combined value set
        // by the branch that handed the token over.
        if (combined) return;
        fb.fb_msg_type = SDP_RTCP_FB_TRR_INT;
        fb.param.trr_int.interval_val = 0;
        uint32_t v;
        // A missing interval is only a warning and leaves 0. If a word stands there instead,
        // next_number() puts the cursor back and the outer loop reads that word.
        if (next_number(&v)) {
            fb.param.trr_int.interval_val = (uint16_t)v;
        } else {
            warn_count("%s Warning: No interval value specified for %s attribute");
        }
    }

    // Works like ack_branch(), but ccm has no flag of its own; only its sub-types set one.
    void ccm_branch() {
        fb.fb_msg_type = SDP_RTCP_FB_CCM;
        fb.param.ccm.tmmbr.session_max_packet_rate_val = 0;
        fb.param.ccm.vbcm.num_h271_payload_type = 0;
        if (!next_token()) {
            // As the only type on the line, ccm needs a sub-type, so a bare "ccm" fails the
            // attribute, whereas a bare "ack" or "nack" is valid.
            if (!combined) fail("%s Warning: No ccm feedback type specified for %s attribute");
            else ended = true;
            return;
        }
        consumed = false;
        for (;;) {
            sdp_buginf("ccm loop processing - cur_token:%s", tok);
            if (!advance_if_consumed("ccm")) return;
            if (combined) {
                SDP_TRACE(sdp_p, "combined ccm - token:%s", tok);
                clear_params();
                fb.fb_msg_type = SDP_RTCP_FB_COMBINED;
                // Another feedback keyword goes back to the outer loop unconsumed. A second ccm
                // stays here and is passed over, so "ccm fir ccm tstr" ends with the flags for
                // both fir and tstr.
                if (is("ack") || is("trr-int") || is("nack")) return;
            }
            consumed = true;
            if (is("fir")) {
                if (!combined) fb.param.ccm.type = SDP_RTCP_FB_CCM_FIR;
                fb.combined_flags |= SDP_RTCP_FB_FLAG_CCM_FIR;
            } else if (is("tmmbr")) {
                fb.combined_flags |= SDP_RTCP_FB_FLAG_CCM_TMMBR;
                // The parameter is left unread. In "nack pli ccm tmmbr smaxpr=120" the next pass
                // reads "smaxpr=120" as one blank-delimited word, which matches nothing and is
                // skipped.
                if (combined) continue;
                fb.param.ccm.type = SDP_RTCP_FB_CCM_TMMBR;
                // Splits at '=' as well as at blanks, so "smaxpr=120" gives "smaxpr" here and the
                // number below. With nothing after tmmbr the rate stays 0, meaning not given.
                if (!next_token(SDP_DELIM_EQUALS_BLANK)) {
                    ended = true;
                    return;
                }
                if (is("smaxpr")) {
                    // The token ended at the '=', which must be stepped over before the number can
                    // be read.
                    if (*ptr == '=') ++ptr;
                    uint32_t v;
                    sdp_result_code_e r;
                    v = sdp_getnextnumtok(ptr, &ptr, SDP_DELIM_BLANK, &r);
                    if (r != SDP_SUCCESS) {
                        fail("%s Warning: Invalid tmmbr max packet rate value specified for %s attribute");
                        return;
                    }
                    fb.param.ccm.tmmbr.session_max_packet_rate_val = (uint16_t)v;
                } else {
                    warn_count("%s Warning: Unknown tmmbr subparam specified for %s attribute");
                    // The word is not a tmmbr parameter but may start another type, so it is kept
                    // unconsumed and looked at again as part of a combined line. "ccm tmmbr nack
                    // pli" logs one warning, then flags tmmbr, nack and pli.
                    combined = true;
                    consumed = false;
                }
            } else if (is("tstr")) {
                if (!combined) fb.param.ccm.type = SDP_RTCP_FB_CCM_TSTR;
                fb.combined_flags |= SDP_RTCP_FB_FLAG_CCM_TSTR;
            } else if (is("vbcm")) {
                fb.combined_flags |= SDP_RTCP_FB_FLAG_CCM_VBCM;
                if (combined) continue;
                fb.param.ccm.type = SDP_RTCP_FB_CCM_VBCM;
                uint32_t v;
                // vbcm without numbers is accepted with a count of 0, and the loop goes on to any
                // word that follows.
                if (!next_number(&v)) continue;
                uint16_t n = 0;
                do {
                    SDP_TRACE(sdp_p, "next value: %d", (int)v);
                    // The list holds 23 values; further numbers are ignored.
                    if (n < SDP_MAX_H271_PAYLOADS) fb.param.ccm.vbcm.h271_payload_type_val[n++] = (uint16_t)v;
                } while (next_number(&v));
                fb.param.ccm.vbcm.num_h271_payload_type = n;
                // The number loop is left only when no further number can be read, so this is
                // logged and counted after every list, even one that simply reaches the end of the
                // line.
                warn_count("%s Warning: No more numeric token for H271 payload found for %s attribute");
                // A number list closes the attribute: words after it are not read.
                ended = true;
                return;
            } else if (!combined) {
                fb.param.ccm.type = 0;
            }
        }
    }
};
}  // namespace

// Reads the payload type first, then lets the outer loop dispatch feedback keywords to the
// FbParser branches until one of them ends or fails the parse.
sdp_result_code_e sdp_parse_attr_rtcp_fb(sdp_description_t *sdp_p, sdp_attr_t *attr_p, const char *ptr) {
    SDP_TRACE(sdp_p, "%s Parsed a=%s, [%d] ", sdp_p->debug_str, sdp_get_attr_name(attr_p->type), (int)attr_p->type);
    // Flags are only ever added with |= and several fields are written only when present, so all
    // must start from zero.
    memset(&attr_p->attr.rtcp_fb, 0, sizeof attr_p->attr.rtcp_fb);
    FbParser p(sdp_p, attr_p, ptr);
    uint32_t pt;
    // A number is tried first. If there is none, the cursor is put back so that the same text can
    // be read as a word, which must then be "*".
    if (p.next_number(&pt)) {
        p.fb.payload_num = (uint16_t)pt;
    } else if (!p.next_token()) {
        p.fail("%s Warning: No numeric/string token found for payload type specified for %s attribute");
        return SDP_INVALID_PARAMETER;
    } else if (p.tok[0] != '*') {
        p.fail("%s Warning: No payload type specified for %s attribute");
        return SDP_INVALID_PARAMETER;
    } else {
        // 255 stands for "*", all payload types; the builder turns it back into "*".
        p.fb.payload_num = 255;
    }
    SDP_TRACE(sdp_p, "attr.rtcp_fb.payload_num = %d", (int)p.fb.payload_num);
    if (!p.next_token()) {
        p.fail("%s Warning: No string token found for feedback message type specified for %s attribute");
        return SDP_INVALID_PARAMETER;
    }
    // On the first pass the keyword read above is still unconsumed. On later passes the token is
    // either one a branch handed back or the next word on the line.
    while (!p.ended && !p.failed) {
        sdp_buginf("outer loop processing - cur_token:%s", p.tok);
        if (!p.advance_if_consumed("ack")) break;
        const bool branch = p.is("ack") || p.is("nack") || p.is("trr-int") || p.is("ccm");
        if (p.is("ack") || p.is("nack")) p.ack_branch(p.is("nack"));
        else if (p.is("trr-int")) p.trr_branch();
        else if (p.is("ccm")) p.ccm_branch();
        if (branch) {
            p.trace_result();
        } else {
            // An unknown feedback type is not an error: "96 foo" returns SDP_SUCCESS with the type
            // not set.
            p.fb.fb_msg_type = SDP_RTCP_FB_NOT_SET;
            SDP_TRACE(sdp_p, "attr.rtcp_fb.fb_msg_type = %d", (int)p.fb.fb_msg_type);
            p.consumed = true;
        }
    }
    if (p.failed) return SDP_INVALID_PARAMETER;
    // Flags are gathered for each line, since a second type may still follow, but they count only
    // in combined form. "nack pli" collects the nack and pli flags and has them zeroed here.
    if (p.fb.fb_msg_type != SDP_RTCP_FB_COMBINED) p.fb.combined_flags = 0;
    return SDP_SUCCESS;
}

// Writes the line piece by piece at *bufp. On a type it cannot express it goes back to where it
// started, so no half-written line is left.
sdp_result_code_e sdp_build_attr_rtcp_fb(sdp_description_t *sdp_p, sdp_attr_t *attr_p, char **bufp, uint16_t len) {
    const sdp_rtcp_fb_t &fb = attr_p->attr.rtcp_fb;
    char *start = *bufp, *end = *bufp + len;
    const char *name = sdp_get_attr_name(attr_p->type);
    auto fail = [&](const char *msg) {
        sdp_rewind(bufp, start);
        SDP_WARN(sdp_p, msg, sdp_p->debug_str, name);
        return sdp_fail_param(sdp_p);
    };
    if (fb.payload_num == 255) sdp_append(sdp_p, bufp, end, "a=%s:*", name);
    else sdp_append(sdp_p, bufp, end, "a=%s:%d", name, (int)fb.payload_num);
    switch (fb.fb_msg_type) {
    case SDP_RTCP_FB_ACK:
    case SDP_RTCP_FB_NACK: {
        bool nack = fb.fb_msg_type == SDP_RTCP_FB_NACK;
        uint32_t t = nack ? fb.param.nack.type : fb.param.ack.type;
        char app[SDP_MAX_STRING_LEN];
        sstrncpy(app, nack ? fb.param.nack.app.app_val : fb.param.ack.app.app_val, sizeof app);
        sdp_append(sdp_p, bufp, end, nack ? " nack" : " ack");
        // Type 1 is the bare keyword; the line end is added after the switch.
        if (t == 1) break;
        if (!nack && t == SDP_RTCP_FB_ACK_RPSI) sdp_append(sdp_p, bufp, end, " rpsi");
        else if (!nack && t == SDP_RTCP_FB_ACK_X_KESTRAVA_VYR) sdp_append(sdp_p, bufp, end, " x-kestrava-vyr");
        else if (nack && t == SDP_RTCP_FB_NACK_PLI) sdp_append(sdp_p, bufp, end, " pli");
        else if (nack && t == SDP_RTCP_FB_NACK_SLI) sdp_append(sdp_p, bufp, end, " sli");
        else if (nack && t == SDP_RTCP_FB_NACK_RPSI) sdp_append(sdp_p, bufp, end, " rpsi");
        else if ((!nack && t == SDP_RTCP_FB_ACK_APP) || (nack && t == SDP_RTCP_FB_NACK_APP)) {
            sdp_append(sdp_p, bufp, end, " app");
            // An empty application value is left out, giving just "app", which the parser reads
            // back the same way.
            if (app[0]) sdp_append(sdp_p, bufp, end, " %s", app);
        } else {
            return fail(nack ? "%s Warning: build %s attribute failed: unknown nack feedback type"
                             : "%s Warning: build %s attribute failed: unknown ack feedback type");
        }
        break;
    }
    case SDP_RTCP_FB_TRR_INT:
        // 0 is also what the parser stores when no interval was given, so it is refused here. The
        // shared fail helper is not used because this message takes a third argument.
        if (fb.param.trr_int.interval_val == 0) {
            sdp_rewind(bufp, start);
            SDP_WARN(sdp_p, "%s Warning: build %s attribute failed: invalid interval_val:%d for trr-int", sdp_p->debug_str, name, 0);
            return sdp_fail_param(sdp_p);
        }
        sdp_append(sdp_p, bufp, end, " trr-int %d", (int)fb.param.trr_int.interval_val);
        break;
    case SDP_RTCP_FB_CCM: {
        const auto &c = fb.param.ccm;
        sdp_append(sdp_p, bufp, end, " ccm");
        if (c.type == SDP_RTCP_FB_CCM_FIR) sdp_append(sdp_p, bufp, end, " fir");
        else if (c.type == SDP_RTCP_FB_CCM_TMMBR) {
            sdp_append(sdp_p, bufp, end, " tmmbr");
            // A rate of 0 means none was given, so "tmmbr" is written alone.
            if (c.tmmbr.session_max_packet_rate_val) sdp_append(sdp_p, bufp, end, " smaxpr=%d", (int)c.tmmbr.session_max_packet_rate_val);
        } else if (c.type == SDP_RTCP_FB_CCM_TSTR) sdp_append(sdp_p, bufp, end, " tstr");
        else if (c.type == SDP_RTCP_FB_CCM_VBCM) {
            sdp_append(sdp_p, bufp, end, " vbcm");
            // The second bound keeps the loop inside the array even if the stored count is larger
            // than it.
            for (unsigned i = 0; i < c.vbcm.num_h271_payload_type && i < SDP_MAX_H271_PAYLOADS; ++i)
                sdp_append(sdp_p, bufp, end, " %d", (int)c.vbcm.h271_payload_type_val[i]);
        } else {
            return fail("%s Warning: build %s attribute failed: unknown ccm feedback type");
        }
        break;
    }
    // Combined attributes end up here too: their parameters are gone and there is no case that
    // writes flags, so they cannot be built.
    default: return fail("%s Warning: build %s attribute failed: feedback msg type unknown");
    }
    sdp_append(sdp_p, bufp, end, "\r\n");
    return SDP_SUCCESS;
}

// --- accessors ---

#define FB_ARGS sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, uint16_t inst_num
// Returns a pointer into the stored attribute, so setters change it in place. msg is a format that
// takes the debug string, the level and the instance.
static sdp_rtcp_fb_t *sdp_fb_find(FB_ARGS, const char *msg) {
    sdp_attr_t *a = sdp_find_attr_or_report(sdp_p, level, cap_num, SDP_ATTR_RTCP_FB, inst_num, msg);
    return a ? &a->attr.rtcp_fb : nullptr;
}
// Logs the error and returns the library's parameter error. Setters pass that on, while getters
// that return a value drop it and return 0.
static sdp_result_code_e sdp_fb_err(sdp_description_t *sdp_p, const char *msg, int v = 0) {
    SDP_ERROR(sdp_p, "%s %s (%d)", sdp_p->debug_str, msg, v);
    return sdp_fail_param(sdp_p);
}
// Declares fb in the calling function and can return from it: bad for an invalid handle, nf when
// the attribute is missing. It needs parameters with the names in FB_ARGS, and anything that must
// happen on every path has to come before it.
#define FB_LOOKUP(msg, bad, nf)                               \
    if (!sdp_verify_sdp_ptr(sdp_p)) return bad;               \
    sdp_rtcp_fb_t *fb = sdp_fb_find(sdp_p, level, cap_num, inst_num, msg); \
    if (fb == nullptr) return nf;

// The value is not checked. 255 makes the builder write "*".
sdp_result_code_e sdp_set_attr_rtcp_fb_payload_num(FB_ARGS, uint16_t payload_num) {
    FB_LOOKUP("%s set rtcp-fb attr payload num, level %u instance %u not found.", SDP_INVALID_SDP_PTR, SDP_INVALID_PARAMETER)
    fb->payload_num = payload_num;
    return SDP_SUCCESS;
}
uint16_t sdp_get_attr_rtcp_fb_payload_num(FB_ARGS) {
    FB_LOOKUP("%s get rtcp-fb attr payload num, level %u instance %u not found.", 0, 0)
    return fb->payload_num;
}
// Sets only the type. The parameter setters below do not set it in turn, so building an attribute
// takes both calls, for example this one with nack and then sdp_set_attr_rtcp_fb_nack.
sdp_result_code_e sdp_set_attr_rtcp_fb_msg_type(FB_ARGS, uint32_t type) {
    FB_LOOKUP("%s set rtcp-fb attr fb msg type, level %u instance %u not found.", SDP_INVALID_SDP_PTR, SDP_INVALID_PARAMETER)
    if (type < 1 || type > 5) return sdp_fb_err(sdp_p, "fb msg type value provided is invalid", (int)type);
    fb->fb_msg_type = type;
    return SDP_SUCCESS;
}
uint32_t sdp_get_attr_rtcp_fb_msg_type(FB_ARGS) {
    FB_LOOKUP("%s get rtcp-fb attr fb msg type, level %u instance %u not found.", 0, 0)
    return fb->fb_msg_type;
}

static sdp_result_code_e sdp_fb_set_ack_like(sdp_description_t *sdp_p, sdp_rtcp_fb_t *fb, bool nack, uint32_t type, const char *app) {
    // nack has types 1 to 5 with app as 5; ack has 1 to 4 with app as 3. The getter below repeats
    // both app numbers, so a new type means changing both places.
    uint32_t max = nack ? 5 : 4, app_type = nack ? 5 : 3;
    if (type < 1 || type > max) return sdp_fb_err(sdp_p, nack ? "nack param type value provided is invalid" : "ack param type value provided is invalid", (int)type);
    auto &t = nack ? fb->param.nack.type : fb->param.ack.type;
    char *val = nack ? fb->param.nack.app.app_val : fb->param.ack.app.app_val;
    t = type;
    if (type == app_type) {
        val[0] = '\0';
        // A null text is allowed for an app type and leaves the value empty. For other types the
        // text is ignored and the stored value is not touched.
        if (app != nullptr) {
            if (strlen(app) > SDP_MAX_STRING_LEN) return sdp_fb_err(sdp_p, nack ? "set rtcp-fb attr nack app_val buffer invalid" : "set rtcp-fb attr ack app_val buffer invalid");
            sstrncpy(val, app, SDP_MAX_STRING_LEN);
        }
    }
    return SDP_SUCCESS;
}
// Returns the sub-type, or 0 on error, and copies the application text when there is some. Asking
// for ack on an attribute of another type is an error.
static uint32_t sdp_fb_get_ack_like(sdp_description_t *sdp_p, sdp_rtcp_fb_t *fb, bool nack, char *buf, uint16_t size) {
    if (buf && size) buf[0] = '\0';
    if (fb->fb_msg_type != (nack ? (uint32_t)SDP_RTCP_FB_NACK : (uint32_t)SDP_RTCP_FB_ACK)) {
        sdp_fb_err(sdp_p, nack ? "get rtcp-fb attr nack cannot be accessed as rtcp-fb msg type" : "get rtcp-fb attr ack cannot be accessed as rtcp-fb msg type", (int)fb->fb_msg_type);
        return 0;
    }
    uint32_t t = nack ? fb->param.nack.type : fb->param.ack.type;
    const char *val = nack ? fb->param.nack.app.app_val : fb->param.ack.app.app_val;
    // buf is needed only when there is text to copy, so it may be null for other types or an empty
    // value.
    if (t == (nack ? 5u : 3u) && val[0] != '\0') {
        size_t n = strnlen(val, SDP_MAX_STRING_LEN);
        // The buffer must also hold the terminator: the text "abcd" needs a size of at least 5.
        // Text that does not fit is refused, not cut.
        if (buf == nullptr || size < n + 1) {
            sdp_fb_err(sdp_p, nack ? "get rtcp-fb attr nack app_val buffer invalid" : "get rtcp-fb attr ack app_val buffer invalid");
            return 0;
        }
        memcpy(buf, val, n);
        buf[n] = '\0';
    }
    return t;
}
sdp_result_code_e sdp_set_attr_rtcp_fb_ack(FB_ARGS, uint32_t type, const char *app) {
    FB_LOOKUP("%s set rtcp-fb attr ack param type, level %u instance %u not found.", SDP_INVALID_SDP_PTR, SDP_INVALID_PARAMETER)
    return sdp_fb_set_ack_like(sdp_p, fb, false, type, app);
}
uint32_t sdp_get_attr_rtcp_fb_ack(FB_ARGS, char *buf, uint16_t size) {
    // Done before the lookup, which may return early; the caller then finds an empty string
    // instead of old content.
    if (buf && size) buf[0] = '\0';
    FB_LOOKUP("%s get rtcp-fb attr ack param type, level %u instance %u not found.", 0, 0)
    return sdp_fb_get_ack_like(sdp_p, fb, false, buf, size);
}
sdp_result_code_e sdp_set_attr_rtcp_fb_nack(FB_ARGS, uint32_t type, const char *app) {
    FB_LOOKUP("%s set rtcp-fb attr nack param type, level %u instance %u not found.", SDP_INVALID_SDP_PTR, SDP_INVALID_PARAMETER)
    return sdp_fb_set_ack_like(sdp_p, fb, true, type, app);
}
uint32_t sdp_get_attr_rtcp_fb_nack(FB_ARGS, char *buf, uint16_t size) {
    if (buf && size) buf[0] = '\0';
    FB_LOOKUP("%s get rtcp-fb attr nack param type, level %u instance %u not found.", 0, 0)
    return sdp_fb_get_ack_like(sdp_p, fb, true, buf, size);
}
// Takes a signed value so that a negative one can be refused. 0 is accepted here, but the builder
// will not write it.
sdp_result_code_e sdp_set_attr_rtcp_fb_trr_int(FB_ARGS, int32_t interval) {
    FB_LOOKUP("%s set rtcp-fb attr trr_int param type, level %u instance %u not found.", SDP_INVALID_SDP_PTR, SDP_INVALID_PARAMETER)
    if (interval < 0) return sdp_fb_err(sdp_p, "trr_int param type interval value provided is invalid", (int)interval);
    fb->param.trr_int.interval_val = (uint32_t)interval;
    return SDP_SUCCESS;
}
uint32_t sdp_get_attr_rtcp_fb_trr_int(FB_ARGS) {
    FB_LOOKUP("%s get rtcp-fb attr trr_int param type, level %u instance %u not found.", 0, 0)
    if (fb->fb_msg_type != SDP_RTCP_FB_TRR_INT) {
        sdp_fb_err(sdp_p, "get rtcp-fb attr trr_int cannot be accessed as rtcp-fb msg type", (int)fb->fb_msg_type);
        return 0;
    }
    return fb->param.trr_int.interval_val;
}
// smaxpr is used only for tmmbr, count and list only for vbcm; for other types they are ignored.
sdp_result_code_e sdp_set_attr_rtcp_fb_ccm(FB_ARGS, uint32_t type, uint32_t smaxpr, uint16_t count, const uint16_t *list) {
    FB_LOOKUP("%s set rtcp-fb attr ccm param type, level %u instance %u not found.", SDP_INVALID_SDP_PTR, SDP_INVALID_PARAMETER)
    if (type < 1 || type > 4) return sdp_fb_err(sdp_p, "ccm param type value provided is invalid", (int)type);
    fb->param.ccm.type = type;
    if (type == SDP_RTCP_FB_CCM_TMMBR) fb->param.ccm.tmmbr.session_max_packet_rate_val = smaxpr;
    if (type == SDP_RTCP_FB_CCM_VBCM) {
        // Emptied before the check, so a refused list leaves no values of an earlier one in force.
        // The new count is set only after the copy.
        fb->param.ccm.vbcm.num_h271_payload_type = 0;
        // A null list is refused even when count is 0.
        if (list == nullptr || count > SDP_MAX_H271_PAYLOADS) return sdp_fb_err(sdp_p, "set ccm param vbcm vbcm_h271_payload pointers invalid");
        memcpy(fb->param.ccm.vbcm.h271_payload_type_val, list, count * sizeof(uint16_t));
        fb->param.ccm.vbcm.num_h271_payload_type = count;
    }
    return SDP_SUCCESS;
}
// Clears all outputs first, so they hold zeros whenever 0 is returned. The return value is the ccm
// sub-type.
uint32_t sdp_get_attr_rtcp_fb_ccm(FB_ARGS, uint32_t *smaxpr, uint16_t *count, uint16_t *list, uint16_t capacity) {
    if (smaxpr) *smaxpr = 0;
    if (count) *count = 0;
    if (list) memset(list, 0, capacity * sizeof(uint16_t));
    FB_LOOKUP("%s get rtcp-fb attr ccm param type, level %u instance %u not found.", 0, 0)
    if (fb->fb_msg_type != SDP_RTCP_FB_CCM) {
        sdp_fb_err(sdp_p, "get rtcp-fb attr ccm cannot be accessed as rtcp-fb msg type", (int)fb->fb_msg_type);
        return 0;
    }
    const auto &c = fb->param.ccm;
    if (c.type == SDP_RTCP_FB_CCM_VBCM) {
        uint16_t n = c.vbcm.num_h271_payload_type;
        // Both pointers are required for vbcm, even for an empty list. With 3 stored values and a
        // capacity of 2 nothing is copied and *count stays 0.
        if (list == nullptr || count == nullptr || capacity < n || n > SDP_MAX_H271_PAYLOADS) {
            sdp_fb_err(sdp_p, "get rtcp-fb attr ccm vbcm_h271_payload pointers invalid");
            return 0;
        }
        memcpy(list, c.vbcm.h271_payload_type_val, n * sizeof(uint16_t));
        *count = n;
    } else if (c.type == SDP_RTCP_FB_CCM_TMMBR && c.tmmbr.session_max_packet_rate_val != 0) {
        // The pointer is needed only when a rate is stored; for tmmbr without one, null is
        // accepted and just the type comes back.
        if (smaxpr == nullptr) {
            sdp_fb_err(sdp_p, "get rtcp-fb attr ccm  tmmbr_smaxpr_val pointer invalid");
            return 0;
        }
        *smaxpr = c.tmmbr.session_max_packet_rate_val;
    }
    return c.type;
}
sdp_result_code_e sdp_get_attr_rtcp_fb_combined(FB_ARGS, uint32_t *flags) {
    if (!sdp_verify_sdp_ptr(sdp_p)) return SDP_INVALID_SDP_PTR;
    // FB_LOOKUP does not fit here: the handle has to be checked before it is used for logging, and
    // *flags must be zeroed before the attribute lookup can return.
    if (flags == nullptr) return sdp_fb_err(sdp_p, "get rtcp-fb attr combined, params pointers invalid");
    *flags = 0;
    sdp_rtcp_fb_t *fb = sdp_fb_find(sdp_p, level, cap_num, inst_num, "%s get rtcp-fb attr combined param type, level %u instance %u not found.");
    if (fb == nullptr) return SDP_INVALID_PARAMETER;
    // The flags are meaningful only in combined form. For a single type the parser has zeroed
    // them, and the caller should use the getter for that type.
    if (fb->fb_msg_type != SDP_RTCP_FB_COMBINED)
        return sdp_fb_err(sdp_p, "get rtcp-fb attr combined cannot be accessed as rtcp-fb msg type", (int)fb->fb_msg_type);
    *flags = fb->combined_flags;
    return SDP_SUCCESS;
}
