// Caller identity: privacy of a named party, Alert-Info rings and tones, masked names.

#include "sipstack/sipstack/ccsip_identity.h"

#include <cstring>

#include "sipstack/common/plat_api.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/strlib.h"
#include "sipstack/sipstack/ccsip_callinfo.h"
#include "sipstack/sipstack/ccsip_core.h"
#include "sipstack/sipstack/ccsip_host.h"
#include "sipstack/sipstack/ccsip_pmh.h"
#include "sipstack/sipstack/sip_task_api.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/plat_functions.h"
#include "sipstack/src-common/sip_config.h"

namespace {

std::string hidden_number() {
  char phrase[128] = "";
  // A nonzero result counts as failure and yields an empty string. The last byte is then set to
  // zero, so the conversion to std::string stops inside the buffer.
  if (platGetPhraseText(CCSIP_PHRASE_HIDDEN_NUMBER, phrase, sizeof(phrase)) != 0) phrase[0] = '\0';
  phrase[sizeof(phrase) - 1] = '\0';
  return phrase;
}

bool privacy_is(const char* privacy, const char* word) { return strcasecmp(privacy, word) == 0; }

// Leading blanks, tabs and quotes go; the name ends at the next quote and at 64 characters.
std::string clean_name(const std::string& name) {
  size_t start = name.find_first_not_of(" \t\"");
  if (start == std::string::npos) return "";
  // With no closing quote, find gives npos, and the oversized count makes substr take the rest of
  // the text. For "Ann" in quotes, start is 1 and the closing quote is at 4, so 3 characters are
  // kept.
  std::string cleaned = name.substr(start, name.find('"', start) - start);
  if (cleaned.size() > CCSIP_MAX_IDENTITY_NAME) cleaned.resize(CCSIP_MAX_IDENTITY_NAME);
  return cleaned;
}

const char* text_or_empty(const char* text) { return text ? text : ""; }

}  // namespace

// Fills the outputs according to the privacy word, compared without regard to case. The result
// tells whether the number is withheld: TRUE for "full", "uri" or a null privacy, but FALSE for
// "name", which restricts the name and still passes the number and URI through. The uri output is
// optional; number and name are required.
boolean ccsip_check_set_privacy_screen(std::string* number, std::string* name, std::string* uri,
                                       const char* display, const char* in_number, const char* in_uri,
                                       const char* privacy, boolean connected) {
  if (!number || !name) return FALSE;
  buginf("ccsip_check_set_privacy_screen: uri=[%s],number=[%s],name=[%s];input_uri=[%s],input_num=[%s]; "
         "privacy=%s, connected_party=%s\n",
         uri ? uri->c_str() : "", number->c_str(), name->c_str(), text_or_empty(in_uri), text_or_empty(in_number),
         text_or_empty(privacy), connected ? "TRUE" : "FALSE");
  // The outputs are emptied before the inputs are read, so display, in_number and in_uri must not
  // point into these strings.
  number->clear();
  name->clear();
  if (uri) uri->clear();
  const bool has_display = display && display[0];
  boolean hidden = FALSE;
  // A null privacy is treated as "full". An empty one is not: it matches no word and falls to the
  // last branch, which shows everything.
  if (!privacy || privacy_is(privacy, "full")) {
    *name = CCSIP_NAME_RESTRICTED;
    // Only a connected party gets the hidden-number phrase. Otherwise number and uri stay empty,
    // as cleared above.
    if (connected) {
      *number = hidden_number();
      if (uri) *uri = *number;
    }
    return TRUE;
  }
  if (privacy_is(privacy, "uri")) {
    *name = has_display ? display : CCSIP_NAME_UNKNOWN;
    if (connected) {
      *number = hidden_number();
      if (uri) *uri = *number;
    }
    hidden = TRUE;
  } else if (privacy_is(privacy, "name")) {
    if (in_number) *number = in_number;
    if (in_uri && uri) *uri = in_uri;
    *name = CCSIP_NAME_RESTRICTED;
  } else {
    // The unknown-party name is used only when there is no display name, number or URI. A party
    // with a number but no display name keeps an empty name.
    if (has_display) *name = display;
    else if (!in_number && !in_uri) *name = CCSIP_NAME_UNKNOWN;
    if (in_number) *number = in_number;
    if (in_uri && uri) *uri = in_uri;
  }
  // A name code is kept as it is; a display name is cleaned of its quotes.
  if (!(name->size() == 2 && static_cast<unsigned char>((*name)[0]) == 0x80)) *name = clean_name(*name);
  buginf("ccsip_check_set_privacy_screen:uri=%s,number=%s,name=%s\n", uri ? uri->c_str() : "", number->c_str(),
         name->c_str());
  return hidden;
}

// Turns an Alert-Info value into alert_info_kind plus a ring or tone number in the CCB. A value in
// angle brackets is searched for known names, rings before tones; other values get the default
// ring or the precedence ring.
void parseAlertingHeader(sip_ccb_rec_t* ccb, const char* value) {
  if (!ccb || !value) return;
  static const char* const kRings[] = {"Bellcore-dr1", "Bellcore-dr2",   "Bellcore-dr3",   "Bellcore-dr4",
                                       "Bellcore-dr5", "Flashonly-Ring", "Precedence-Ring"};
  static const char* const kTones[] = {
      "Bellcore-Inside",    "Bellcore-Outside",   "Bellcore-Busy",       "Bellcore-Alerting",
      "Bellcore-BusyVerify", "Bellcore-Stutter",  "Bellcore-MsgWaiting", "Bellcore-Reorder",
      "Bellcore-CallWaiting", "Bellcore-Cw2",     "Bellcore-Cw3",        "Bellcore-Cw4",
      "Bellcore-Hold",      "Bellcore-Confirmation", "Bellcore-Permanent", "Bellcore-Reminder",
      "Bellcore-None",      "Kestrava-ZipZip",    "Kestrava-Zip",        "Kestrava-BeepBonk",
      "Kestrava-Precedence-Ringback", "Kestrava-Preemption"};
  std::string text(value, strnlen(value, 511));
  size_t close = text.find('>');
  if (!text.empty() && text[0] == '<' && close != std::string::npos) {
    std::string inside = text.substr(1, close - 1);
    // Drops leading blanks. When the text is all blanks, find_first_not_of gives npos, so the
    // whole size is erased instead.
    inside.erase(0, inside.find_first_not_of(" \t") == std::string::npos ? inside.size()
                                                                          : inside.find_first_not_of(" \t"));
    for (size_t i = 0; i < sizeof(kRings) / sizeof(kRings[0]); ++i) {
      if (inside.find(kRings[i]) != std::string::npos) {
        ccb->alert_info_kind = 3;
        // Ring numbers follow table order with an offset: the first entry gives 0 + 1 + 4 = 5 and
        // the last, Precedence-Ring, gives 6 + 1 + 4 = 11, the same number as the precedence case
        // below. Reordering kRings changes the rings played.
        ccb->alert_ring = static_cast<uint32_t>(i + 1 + 4);
        return;
      }
    }
    // The table index is itself the tone number, so entries cannot be moved freely. The search is
    // for a substring and the first hit wins, which is why the ZipZip name has to stand ahead of
    // the shorter Zip name it contains.
    for (size_t j = 0; j < sizeof(kTones) / sizeof(kTones[0]); ++j) {
      if (inside.find(kTones[j]) != std::string::npos) {
        ccb->alert_info_kind = 2;
        ccb->alert_tone = static_cast<uint32_t>(j);
        return;
      }
    }
    // A bracketed value with no known name leaves the alert fields as they were; the default ring
    // below is not applied.
    return;
  }
  ccb->alert_info_kind = 1;
  ccb->alert_ring = 2;
  const char* level = ccb->rph_level;
  // These fields are filled by ccsip_parse_resource_priority_header, so precedence shows here only
  // if that ran on this CCB earlier.
  if (ccb->rph_namespace[0] && level[0]) {
    // The lowest level, which rings normally, is "4" in the q735 namespace and "0" elsewhere. So
    // q735 with level "4" keeps ring 2, while q735 with level "3" gets ring 11.
    const char* lowest = strcasecmp(ccb->rph_namespace, "q735") == 0 ? "4" : "0";
    if (strcmp(level, lowest) != 0) {
      ccb->alert_info_kind = 2;
      ccb->alert_ring = 11;  // precedence ringing
    }
  }
}

// Tests only the beginning of the name, so text after a matching code does not matter. The buffer
// must be writable, because one of the codes is replaced in place.
boolean ccsip_is_special_name_to_mask_display_number(char* name) {
  if (!name) return FALSE;
  auto begins = [name](const char* code) { return strncmp(name, code, strlen(code)) == 0; };
  if (begins(CCSIP_NAME_CONFERENCE) || strncasecmp(name, "conference", 10) == 0 || begins("\x80\x35") ||
      begins("\x1e\x27") || begins("\x1e\x46")) {
    return TRUE;
  }
  if (begins("\x80\x43")) {
    // Overwrites just the two code bytes and adds no terminator. The match above proves both bytes
    // exist, and whatever follows them is kept.
    memcpy(name, CCSIP_NAME_CONFERENCE, 2);
    return TRUE;
  }
  return FALSE;
}

boolean ccsip_parse_rpid(sip_ccb_rec_t* ccb, const sip_message_rec_t* message) {
  if (!ccb) return FALSE;
  // The record is ours (zpr_calloc below); sippmh_free_remote_party_id_info frees its entries only.
  if (ccb->rpid_info) sippmh_free_remote_party_id_info(ccb->rpid_info);
  zpr_free(ccb->rpid_info);
  ccb->rpid_info = nullptr;
  // rpid points at an entry owned by rpid_info, so it has to be cleared together with it or it
  // would dangle.
  ccb->rpid = nullptr;
  // The old record is already gone at this point, so a call with a null message works as a reset
  // that returns FALSE.
  if (!message) return FALSE;
  const char* values[MAX_REMOTE_PARTY_ID_HEADERS] = {};
  uint16_t count =
      httpish_msg_get_num_particular_headers(message, "Remote-Party-ID", nullptr, values, MAX_REMOTE_PARTY_ID_HEADERS);
  if (count == 0) return FALSE;
  auto* info = static_cast<sip_remote_party_id_info_t*>(zpr_calloc(1, sizeof(sip_remote_party_id_info_t)));
  if (!info) return FALSE;
  // values has only this many slots, so a larger reported count must be cut before the loop
  // indexes it.
  if (count > MAX_REMOTE_PARTY_ID_HEADERS) count = MAX_REMOTE_PARTY_ID_HEADERS;
  for (uint16_t i = 0; i < count; ++i) {
    // An empty header leaves its slot null yet still counts in num_rpid, so readers must check
    // each entry; sip_url_of does this for them.
    if (values[i] && values[i][0]) info->rpid[i] = sippmh_parse_remote_party_id(values[i]);
  }
  info->num_rpid = count;
  ccb->rpid_info = info;
  return TRUE;
}

boolean ccsip_parse_resource_priority_header(const sip_message_rec_t* message, sip_ccb_rec_t* ccb,
                                             uint16_t* count) {
  // Set before the checks so the caller gets a defined count on early returns. Later it holds the
  // number of headers found, even when the first one does not parse.
  if (count) *count = 0;
  if (!message || !ccb) return FALSE;
  const char* values[1] = {};
  uint16_t found = httpish_msg_get_num_particular_headers(message, "Resource-Priority", nullptr, values, 1);
  if (count) *count = found;
  if (found == 0 || !values[0]) return FALSE;
  sip_resource_priority_hdr_rec_t* parsed = sippmh_parse_resource_priority(values[0]);
  if (!parsed) return FALSE;
  // Clearing waits until parsing has succeeded, so a missing or unparsable header leaves the
  // earlier priority in place. The arrays are wiped whole because ccsip_update_callinfo copies
  // them by size, not as strings.
  memset(ccb->rph_namespace, 0, sizeof(ccb->rph_namespace));
  memset(ccb->rph_priority, 0, sizeof(ccb->rph_priority));
  memset(ccb->rph_level, 0, sizeof(ccb->rph_level));
  snprintf(ccb->rph_namespace, sizeof(ccb->rph_namespace), "%s", parsed->network_domain);
  snprintf(ccb->rph_priority, sizeof(ccb->rph_priority), "%s", parsed->precedence_domain);
  // The level is a single character; its terminator is the zero left by the memset above.
  ccb->rph_level[0] = parsed->priority;
  sippmh_free_resource_priority(parsed);
  return TRUE;
}

namespace {

// The destination must hold CCSIP_DIVERSION_TEXT_SIZE bytes. Longer text is cut to one byte less,
// and the result is terminated in either case.
void copy_text(char* destination, const std::string& text) {
  size_t length = text.size() < CCSIP_DIVERSION_TEXT_SIZE - 1 ? text.size() : CCSIP_DIVERSION_TEXT_SIZE - 1;
  memcpy(destination, text.data(), length);
  destination[length] = '\0';
}

// A text with "%" escapes decoded (kept as it is when it does not decode cleanly).
std::string unescaped(const std::string& text) {
  if (text.find('%') == std::string::npos) return text;
  // Decoding shortens the text, since "%41" becomes one character, so the original size plus a
  // terminator is enough room. The string is trimmed to the decoded length afterwards.
  std::string out(text.size() + 1, '\0');
  if (!sippmh_convertEscCharToChar(text.c_str(), static_cast<int>(text.size()), &out[0])) return text;
  out.resize(strlen(out.c_str()));
  return out;
}

// Parses one Diversion value, passes it through the privacy screen and writes the decoded texts.
// If parsing fails the outputs are untouched, which leaves them empty because the caller's record
// starts zeroed.
void read_diverting_party(const char* value, char* name_out, char* number_out, char* uri_out) {
  sip_diversion_hdr_rec_t* diversion = sippmh_parse_diversion(value, "Diversion");
  if (!diversion) return;
  const char* display = nullptr;
  const char* number = nullptr;
  const char* uri = nullptr;
  if (const sip_location_hdr_rec_t* location = diversion->locationInfo) {
    display = location->display_name;
    if (const sip_url_rec_t* url = location->genUrl) {
      // A tel URL gives only a number. A SIP URL gives number and URI when the parser found a
      // number in it; otherwise its user part serves as the number and the URI stays null.
      if (url->schema == URL_TYPE_TEL) {
        number = url->u.tel.number;
      } else if (url->u.sip.number) {
        number = url->u.sip.number;
        uri = url->u.sip.user_host;
      } else {
        number = url->u.sip.user;
      }
    }
  }
  std::string out_number, out_name, out_uri;
  // Passing FALSE for connected leaves a withheld number empty rather than replacing it with the
  // hidden-number phrase.
  ccsip_check_set_privacy_screen(&out_number, &out_name, &out_uri, display, number, uri, diversion->privacy, FALSE);
  copy_text(name_out, unescaped(out_name));
  copy_text(number_out, unescaped(out_number));
  copy_text(uri_out, unescaped(out_uri));
  // display, number and uri point into this record, so it is released only after the screen has
  // copied them.
  sippmh_free_diversion(diversion);
}

}  // namespace

void ccsip_parse_diversion_header(sip_ccb_rec_t* ccb, const sip_message_rec_t* message) {
  if (!ccb) return;
  zpr_free(ccb->diversion_info);
  auto* info = static_cast<ccsip_diversion_info_t*>(zpr_calloc(1, sizeof(ccsip_diversion_info_t)));
  // Stored before any header is looked up, so a message without Diversion leaves a zeroed record,
  // not a null pointer. The record of an earlier message never survives this call.
  ccb->diversion_info = info;
  if (!info || !message) return;
  const char* values[CCSIP_MAX_DIVERSION_HEADERS] = {};
  uint16_t count =
      httpish_msg_get_num_particular_headers(message, "Diversion", nullptr, values, CCSIP_MAX_DIVERSION_HEADERS);
  if (count == 0) return;
  if (count > CCSIP_MAX_DIVERSION_HEADERS) count = CCSIP_MAX_DIVERSION_HEADERS;
  ccb->redirect_kind = 3;
  // The first header is the latest redirection and the last header is the original called party.
  // With three headers, values[0] and values[2] are used and the middle one is ignored; with a
  // single header both parties come from it.
  if (values[0]) {
    read_diverting_party(values[0], info->last_redirect_name, info->last_redirect_number, info->last_redirect_uri);
  }
  if (values[count - 1]) {
    read_diverting_party(values[count - 1], info->orig_called_name, info->orig_called_number, info->orig_called_uri);
  }
}

namespace {

constexpr const char kOriginalCalledParty[] = "x-kestrava-original-called";
constexpr const char kCallbackParam[] = "x-kestrava-callback-number=";

bool starts_nocase(const char* text, const char* prefix) {
  return text && strncasecmp(text, prefix, strlen(prefix)) == 0;
}

// A non-null result also proves that entry, loc and genUrl are non-null. Callers depend on that
// when they read entry->loc->display_name without a further check.
const sip_url_rec_t* sip_url_of(const sip_remote_party_id_hdr_rec_t* entry) {
  if (!entry || !entry->loc || !entry->loc->genUrl) return nullptr;
  const sip_url_rec_t* url = entry->loc->genUrl;
  return url->schema == URL_TYPE_SIP ? url : nullptr;
}

bool is_ip_address(const char* host) {
  if (!host || !*host) return false;
  boolean name = FALSE;
  return IPNameCk(host, &name) != 0 && !name;
}

// Null matters because ccsip_check_set_privacy_screen tests the pointers, not the contents, when
// it picks the unknown-party name. The result is valid only while the string lives unchanged.
const char* nonempty_or_null(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

// Allocates when the field is null and updates it otherwise. The returned pointer replaces the old
// one, so earlier copies of the field's pointer must not be used afterwards.
void set_string(string_t* field, const std::string& text) {
  *field = *field ? STRLIB_UPDATE(*field, text.c_str()) : STRLIB_MALLOC(text.c_str());
}

// The original called party an outgoing call's server names in a Remote-Party-ID of its own.
void set_original_called_from_rpid(sip_ccb_rec_t* ccb) {
  // The caller must have checked rpid_info for null. Only the first matching entry is used.
  for (uint16_t i = 0; i < ccb->rpid_info->num_rpid && i < MAX_REMOTE_PARTY_ID_HEADERS; ++i) {
    const sip_remote_party_id_hdr_rec_t* entry = ccb->rpid_info->rpid[i];
    const sip_url_rec_t* url = sip_url_of(entry);
    if (!url || !starts_nocase(entry->party, kOriginalCalledParty)) continue;
    std::string number, uri;
    // A phone URL supplies just its user part as the number, any other just its user and host as
    // the URI. The one left empty reaches the screen as null.
    if (url->u.sip.is_phone) number = url->u.sip.user ? url->u.sip.user : "";
    else uri = url->u.sip.user_host ? url->u.sip.user_host : "";
    std::string out_number, out_name, out_uri;
    ccsip_check_set_privacy_screen(&out_number, &out_name, &out_uri, entry->loc->display_name,
                                   nonempty_or_null(number), nonempty_or_null(uri), entry->privacy, TRUE);
    set_string(&ccb->orig_called_name, out_name);
    set_string(&ccb->orig_called_number, out_number);
    set_string(&ccb->orig_called_uri, out_uri);
    return;
  }
}

}  // namespace

// Splits a SIP URL into a number, a URI or both. Either output may be null, and both are emptied
// first, so a rejected URL leaves no old text behind.
void ccsip_set_dn_and_uri_from_sipurl(const sip_url_rec_t* url, const char* user, std::string* number,
                                      std::string* uri) {
  static const char fname[] = "ccsip_set_dn_and_uri_from_sipurl";
  if (number) number->clear();
  if (uri) uri->clear();
  if (!url || url->schema != URL_TYPE_SIP || !user || !*user) {
    if (SipDebugState) buginf("TOVAK-%s: %s:  sipUrl is null or pUser is null\n ", "SIP_CALL_STATUS", fname);
    return;
  }
  // A number found by the parser wins and brings the URI along. Failing that, a user that isDN
  // accepts at an IP address host becomes a number without a URI; what remains is stored as a URI
  // with the number empty.
  if (url->u.sip.number && *url->u.sip.number) {
    if (number) *number = url->u.sip.number;
    if (uri && url->u.sip.user_host) *uri = url->u.sip.user_host;
  } else if (is_ip_address(url->u.sip.host) && isDN(user)) {
    if (number) *number = user;
  } else if (uri && url->u.sip.user_host) {
    *uri = url->u.sip.user_host;
  }
}

void ccsip_set_alt_callback_number(sip_ccb_rec_t* ccb) {
  if (!ccb) return;
  std::string callback;
  if (const sip_url_rec_t* url = sip_url_of(ccb->rpid)) {
    for (const char* param : url->other_params) {
      if (starts_nocase(param, kCallbackParam)) {
        callback = param + strlen(kCallbackParam);
        break;
      }
    }
  }
  // Stored even when no parameter matched, so a callback number from an earlier message is
  // replaced by an empty one.
  set_string(&ccb->alt_callback_number, callback);
}

// Appends the host to a number only when it tells the user something beyond the line's own proxy.
// With host "east", number "1234" becomes "1234@east" if the proxy is "west" and stays "1234" if
// the proxy is "east". A missing, invalid or IP address host also leaves the number bare.
std::string ccsip_set_url_domain(const char* number, const char* host, const char* called_number, int line) {
  std::string text = number ? number : "";
  if (!host || !*host || is_ip_address(host) || !sipSPI_validate_hostname(host)) return text;
  if (line == 0 && called_number) line = sip_config_get_line_by_called_number(1, called_number);
  if (line > 0) {
    char proxy[256] = "";
    config_get_line_string(CFGID_LINE_ProxyAddr, proxy, line, sizeof(proxy));
    if (!is_ip_address(proxy) && strncasecmp(proxy, host, 512) == 0) return text;
  }
  return text + "@" + host;
}

// Picks the remote party from the entries stored by ccsip_parse_rpid, which must run first, and
// writes it to the calling fields of an incoming call or the called fields of an outgoing one.
// Returns FALSE when the remotePartyID setting is off or no entry is usable.
boolean ccsip_set_caller_id_from_rpid(boolean set_presentation, sip_ccb_rec_t* ccb, boolean* display_allowed) {
  if (display_allowed) *display_allowed = TRUE;
  if (!ccb || !ccb->rpid_info || ccb->rpid_info->num_rpid == 0 || !ccsip_config_int(CFGID_remotePartyID)) {
    return FALSE;
  }
  ccb->rpid = nullptr;
  for (uint16_t i = 0; i < ccb->rpid_info->num_rpid && i < MAX_REMOTE_PARTY_ID_HEADERS; ++i) {
    sip_remote_party_id_hdr_rec_t* entry = ccb->rpid_info->rpid[i];
    // Entries naming the original called party are passed over here, since
    // set_original_called_from_rpid handles them separately.
    if (sip_url_of(entry) && !starts_nocase(entry->party, kOriginalCalledParty)) {
      ccb->rpid = entry;
      break;
    }
  }
  if (!ccb->rpid) return FALSE;
  const bool incoming = (ccb->flags & INCOMING) != 0;
  if (!incoming) {
    // Cleared first so that a name or number from an earlier message does not stay when this one
    // has no such entry.
    set_string(&ccb->orig_called_name, "");
    set_string(&ccb->orig_called_number, "");
    set_original_called_from_rpid(ccb);
  }

  const sip_url_rec_t* url = sip_url_of(ccb->rpid);
  std::string in_number, in_uri;
  ccsip_set_dn_and_uri_from_sipurl(url, url->u.sip.user, &in_number, &in_uri);
  std::string number, name, uri;
  boolean presentation = TRUE;
  if (ccsip_check_set_privacy_screen(&number, &name, &uri, ccb->rpid->loc->display_name, nonempty_or_null(in_number),
                                     nonempty_or_null(in_uri), ccb->rpid->privacy, TRUE)) {
    // The screen also returns TRUE for "uri" and for a null privacy, but only an explicit "full"
    // turns display_allowed off.
    if (display_allowed && ccb->rpid->privacy && strcasecmp(ccb->rpid->privacy, "full") == 0) *display_allowed = FALSE;
    presentation = FALSE;
  } else {
    ccsip_set_alt_callback_number(ccb);
  }
  if (sip_regmgr_get_cc_mode() == 2) {
    number = ccsip_set_url_domain(number.c_str(), url->u.sip.host, ccb->called_number, incoming ? 0 : ccb->dn_line);
  }
  if (incoming) {
    set_string(&ccb->calling_name, name);
    set_string(&ccb->calling_number, number);
    set_string(&ccb->calling_uri, uri);
    if (set_presentation) ccb->calling_presentation = presentation;
  } else {
    set_string(&ccb->called_name, name);
    set_string(&ccb->called_number, number);
    set_string(&ccb->called_uri, uri);
    if (set_presentation) ccb->called_presentation = presentation;
  }
  return TRUE;
}

namespace {

// An identity text with its "%" escapes decoded, stored back into the CCB.
const char* decoded(string_t* field) {
  // Gives a null field an empty string first, so callers get text instead of null. The returned
  // pointer still belongs to the CCB field.
  if (!*field) set_string(field, "");
  if (*field && strchr(*field, '%')) set_string(field, unescaped(*field));
  return *field ? *field : "";
}

}  // namespace

void ccsip_update_callinfo(sip_message_rec_t* message, sip_ccb_rec_t* ccb, boolean flag) {
  if (!ccb) return;
  boolean display_allowed = TRUE;
  // The order matters: the second call reads the rpid_info that the first one builds, and is
  // skipped when there are no headers.
  const bool identified =
      ccsip_parse_rpid(ccb, message) && ccsip_set_caller_id_from_rpid(TRUE, ccb, &display_allowed);
  if (message) ccsip_process_call_info_header(message, ccb);
  if (message) {
    if (const char* contact = httpish_msg_get_cached_header_val(message, CACHED_CONTACT)) {
      if (sip_contact_hdr_rec_t* parsed = sippmh_parse_contact(contact)) {
        // Reset only once a Contact has been parsed, so a message without one keeps the previous
        // video state. One location with the video flag is enough to set it.
        ccb->contact_video = 0;
        for (uint16_t i = 0; i < parsed->num_locations && i < MAX_LOCATIONS; ++i) {
          if (parsed->params[i].flags & SIP_CONTACT_FLAG_VIDEO) ccb->contact_video = 1;
        }
        sippmh_free_contact(parsed);
      }
    }
  }

  const bool incoming = (ccb->flags & INCOMING) != 0;
  cc_feature_data_t data;
  // Zeroing the whole union member set leaves strings that no branch fills as null, which is the
  // state they have when cc_free_caller_id runs at the end.
  memset(&data, 0, sizeof(data));
  cc_feature_data_callinfo_t& info = data.callinfo;
  if (const cc_call_info_t* received = ccsip_received_call_info(ccb)) {
    info.feature_flag = static_cast<uint16_t>(received->flags &
                                              (CC_CALLINFO_HAS_SECURITY | CC_CALLINFO_HAS_ORIENTATION |
                                               CC_CALLINFO_HAS_UI_STATE | CC_CALLINFO_HAS_CALL_INSTANCE |
                                               CC_CALLINFO_HAS_POLICY));
    info.security = received->security;
    info.policy = received->policy;
    info.orientation = received->orientation;
    info.ui_state = received->ui_state;
    info.call_instance = received->call_instance;
    memcpy(info.global_call_id, received->global_call_id, sizeof(info.global_call_id));
    info.global_call_id[sizeof(info.global_call_id) - 1] = '\0';
    info.call_type = received->orientation;
  } else {
    info.security = 1;
    info.policy = 1;
  }
  // The received orientation doubles as the call type. When it is 0 or no Call-Info was received,
  // the direction decides: 1 for incoming, 2 for outgoing.
  if (info.call_type == 0) info.call_type = incoming ? 1 : 2;
  info.update_received = ccb->update_received;
  info.contact_video = ccb->contact_video;
  info.redirect_kind = ccb->redirect_kind;
  info.tag_number = ccb->tag_number;

  cc_caller_id_t& id = info.caller_id;
  // Each string is duplicated because the caller ID block is freed at the end, while the CCB keeps
  // its own.
  auto copy = [](string_t* field) { return STRLIB_MALLOC(decoded(field)); };
  if (identified) {
    info.feature_flag |= CC_CALLINFO_FLAG_CALLER_ID;
    // Branches on call_type, not on the INCOMING flag, so a received orientation of 2 fills the
    // called fields even on an incoming call.
    if (info.call_type == 1) {
      id.calling_name = copy(&ccb->calling_name);
      id.calling_number = copy(&ccb->calling_number);
      id.calling_uri = copy(&ccb->calling_uri);
      id.alt_calling_number = copy(&ccb->alt_callback_number);
      id.display_calling_number = ccb->calling_presentation;
    } else {
      id.called_name = copy(&ccb->called_name);
      id.called_number = copy(&ccb->called_number);
      id.called_uri = copy(&ccb->called_uri);
      id.display_called_number = ccb->called_presentation;
      id.orig_called_rpid_name = copy(&ccb->orig_called_name);
      id.orig_called_rpid_number = copy(&ccb->orig_called_number);
      id.orig_called_rpid_privacy = STRLIB_MALLOC("");
    }
    // The server's Call-Info names the party it shows (a hunt pilot, for one).
    if (const cc_call_info_t* received = ccsip_received_call_info(ccb)) {
      if (received->purpose == CC_CALLINFO_CALLINFO && (received->hunt_pilot_name[0] || received->hunt_pilot_user[0])) {
        id.call_info_name = STRLIB_MALLOC(received->hunt_pilot_name);
        id.call_info_number = STRLIB_MALLOC(received->hunt_pilot_user);
      }
    }
  }
  // Sent whether or not a Remote-Party-ID identified the party. After ccsip_parse_diversion_header
  // found no header, these are empty strings rather than null.
  if (const auto* diversion = static_cast<const ccsip_diversion_info_t*>(ccb->diversion_info)) {
    id.orig_called_name = STRLIB_MALLOC(diversion->orig_called_name);
    id.orig_called_number = STRLIB_MALLOC(diversion->orig_called_number);
    id.orig_called_uri = STRLIB_MALLOC(diversion->orig_called_uri);
    id.last_redirect_name = STRLIB_MALLOC(diversion->last_redirect_name);
    id.last_redirect_number = STRLIB_MALLOC(diversion->last_redirect_number);
    id.last_redirect_uri = STRLIB_MALLOC(diversion->last_redirect_uri);
  }
  // Copies as many bytes as the destination holds, so the CCB arrays must not be smaller than
  // these.
  memcpy(id.mlpp.network_domain, ccb->rph_namespace, sizeof(id.mlpp.network_domain));
  memcpy(id.mlpp.precedence_domain, ccb->rph_priority, sizeof(id.mlpp.precedence_domain));
  memcpy(id.mlpp.precedence, ccb->rph_level, sizeof(id.mlpp.precedence));
  if (flag) info.feature_flag |= CC_CALLINFO_FLAG_NO_UI_UPDATE;
  (void)display_allowed;
  sip_cc_feature(ccb->gsm_id, ccb->dn_line, CC_FEATURE_CALLINFO, &data);
  // The message took its own copy of the identity.
  cc_free_caller_id(&id);
}

boolean ccsip_rpid_withheld(const sip_message_rec_t* message) {
  // Starts zeroed so that ccsip_parse_rpid finds no earlier record to free. When that call returns
  // FALSE it leaves rpid_info null, so the early return has nothing to release.
  sip_ccb_rec_t scratch{};
  if (!ccsip_parse_rpid(&scratch, message)) return FALSE;
  boolean withheld = FALSE;
  for (uint16_t i = 0; i < scratch.rpid_info->num_rpid && i < MAX_REMOTE_PARTY_ID_HEADERS; ++i) {
    const sip_remote_party_id_hdr_rec_t* entry = scratch.rpid_info->rpid[i];
    if (!sip_url_of(entry) || starts_nocase(entry->party, kOriginalCalledParty)) continue;
    std::string number, name, uri;
    // Number and URI are passed as null because only the result is wanted, and that depends on the
    // privacy word alone. The first usable entry decides; with none, the answer stays FALSE.
    withheld = ccsip_check_set_privacy_screen(&number, &name, &uri, entry->loc->display_name, nullptr, nullptr,
                                              entry->privacy, FALSE);
    break;
  }
  // The entries go first, then the record that holds them, as in ccsip_parse_rpid.
  sippmh_free_remote_party_id_info(scratch.rpid_info);
  zpr_free(scratch.rpid_info);
  return withheld;
}
