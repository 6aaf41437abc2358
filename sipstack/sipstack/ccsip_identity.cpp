// Caller identity: privacy of a named party, Alert-Info rings and tones, masked names.

#include "sipstack/sipstack/ccsip_identity.h"

#include <cstring>

#include "sipstack/common/plat_api.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/sipstack/ccsip_pmh.h"

namespace {

std::string hidden_number() {
  char phrase[128] = "";
  if (platGetPhraseText(CCSIP_PHRASE_HIDDEN_NUMBER, phrase, sizeof(phrase)) != 0) phrase[0] = '\0';
  phrase[sizeof(phrase) - 1] = '\0';
  return phrase;
}

bool privacy_is(const char* privacy, const char* word) { return strcasecmp(privacy, word) == 0; }

// Leading blanks, tabs and quotes go; the name ends at the next quote and at 64 characters.
std::string clean_name(const std::string& name) {
  size_t start = name.find_first_not_of(" \t\"");
  if (start == std::string::npos) return "";
  std::string cleaned = name.substr(start, name.find('"', start) - start);
  if (cleaned.size() > CCSIP_MAX_IDENTITY_NAME) cleaned.resize(CCSIP_MAX_IDENTITY_NAME);
  return cleaned;
}

const char* text_or_empty(const char* text) { return text ? text : ""; }

}  // namespace

boolean ccsip_check_set_privacy_screen(std::string* number, std::string* name, std::string* uri,
                                       const char* display, const char* in_number, const char* in_uri,
                                       const char* privacy, boolean connected) {
  if (!number || !name) return FALSE;
  buginf("ccsip_check_set_privacy_screen: uri=[%s],number=[%s],name=[%s];input_uri=[%s],input_num=[%s]; "
         "privacy=%s, connected_party=%s\n",
         uri ? uri->c_str() : "", number->c_str(), name->c_str(), text_or_empty(in_uri), text_or_empty(in_number),
         text_or_empty(privacy), connected ? "TRUE" : "FALSE");
  number->clear();
  name->clear();
  if (uri) uri->clear();
  const bool has_display = display && display[0];
  boolean hidden = FALSE;
  if (!privacy || privacy_is(privacy, "full")) {
    *name = CCSIP_NAME_RESTRICTED;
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
    inside.erase(0, inside.find_first_not_of(" \t") == std::string::npos ? inside.size()
                                                                          : inside.find_first_not_of(" \t"));
    for (size_t i = 0; i < sizeof(kRings) / sizeof(kRings[0]); ++i) {
      if (inside.find(kRings[i]) != std::string::npos) {
        ccb->alert_info_kind = 3;
        ccb->alert_ring = static_cast<uint32_t>(i + 1 + 4);
        return;
      }
    }
    for (size_t j = 0; j < sizeof(kTones) / sizeof(kTones[0]); ++j) {
      if (inside.find(kTones[j]) != std::string::npos) {
        ccb->alert_info_kind = 2;
        ccb->alert_tone = static_cast<uint32_t>(j);
        return;
      }
    }
    return;
  }
  ccb->alert_info_kind = 1;
  ccb->alert_ring = 2;
  const char* level = ccb->rph_level;
  if (ccb->rph_namespace[0] && level[0]) {
    const char* lowest = strcasecmp(ccb->rph_namespace, "q735") == 0 ? "4" : "0";
    if (strcmp(level, lowest) != 0) {
      ccb->alert_info_kind = 2;
      ccb->alert_ring = 11;  // precedence ringing
    }
  }
}

boolean ccsip_is_special_name_to_mask_display_number(char* name) {
  if (!name) return FALSE;
  auto begins = [name](const char* code) { return strncmp(name, code, strlen(code)) == 0; };
  if (begins(CCSIP_NAME_CONFERENCE) || strncasecmp(name, "conference", 10) == 0 || begins("\x80\x35") ||
      begins("\x1e\x27") || begins("\x1e\x46")) {
    return TRUE;
  }
  if (begins("\x80\x43")) {
    memcpy(name, CCSIP_NAME_CONFERENCE, 2);
    return TRUE;
  }
  return FALSE;
}

boolean ccsip_parse_rpid(sip_ccb_rec_t* ccb, const sip_message_rec_t* message) {
  if (!ccb) return FALSE;
  if (ccb->rpid_info) sippmh_free_remote_party_id_info(ccb->rpid_info);
  ccb->rpid_info = nullptr;
  ccb->rpid = nullptr;
  if (!message) return FALSE;
  const char* values[MAX_REMOTE_PARTY_ID_HEADERS] = {};
  uint16_t count =
      httpish_msg_get_num_particular_headers(message, "Remote-Party-ID", nullptr, values, MAX_REMOTE_PARTY_ID_HEADERS);
  if (count == 0) return FALSE;
  auto* info = static_cast<sip_remote_party_id_info_t*>(zpr_calloc(1, sizeof(sip_remote_party_id_info_t)));
  if (!info) return FALSE;
  if (count > MAX_REMOTE_PARTY_ID_HEADERS) count = MAX_REMOTE_PARTY_ID_HEADERS;
  for (uint16_t i = 0; i < count; ++i) {
    if (values[i] && values[i][0]) info->rpid[i] = sippmh_parse_remote_party_id(values[i]);
  }
  info->num_rpid = count;
  ccb->rpid_info = info;
  return TRUE;
}

boolean ccsip_parse_resource_priority_header(const sip_message_rec_t* message, sip_ccb_rec_t* ccb,
                                             uint16_t* count) {
  if (count) *count = 0;
  if (!message || !ccb) return FALSE;
  const char* values[1] = {};
  uint16_t found = httpish_msg_get_num_particular_headers(message, "Resource-Priority", nullptr, values, 1);
  if (count) *count = found;
  if (found == 0 || !values[0]) return FALSE;
  sip_resource_priority_hdr_rec_t* parsed = sippmh_parse_resource_priority(values[0]);
  if (!parsed) return FALSE;
  memset(ccb->rph_namespace, 0, sizeof(ccb->rph_namespace));
  memset(ccb->rph_priority, 0, sizeof(ccb->rph_priority));
  memset(ccb->rph_level, 0, sizeof(ccb->rph_level));
  strncpy(ccb->rph_namespace, parsed->network_domain, sizeof(ccb->rph_namespace) - 1);
  strncpy(ccb->rph_priority, parsed->precedence_domain, sizeof(ccb->rph_priority) - 1);
  ccb->rph_level[0] = parsed->priority;
  sippmh_free_resource_priority(parsed);
  return TRUE;
}

namespace {

void copy_text(char* destination, const std::string& text) {
  size_t length = text.size() < CCSIP_DIVERSION_TEXT_SIZE - 1 ? text.size() : CCSIP_DIVERSION_TEXT_SIZE - 1;
  memcpy(destination, text.data(), length);
  destination[length] = '\0';
}

// A text with "%" escapes decoded (kept as it is when it does not decode cleanly).
std::string unescaped(const std::string& text) {
  if (text.find('%') == std::string::npos) return text;
  std::string out(text.size() + 1, '\0');
  if (!sippmh_convertEscCharToChar(text.c_str(), static_cast<int>(text.size()), &out[0])) return text;
  out.resize(strlen(out.c_str()));
  return out;
}

void read_diverting_party(const char* value, char* name_out, char* number_out, char* uri_out) {
  sip_diversion_hdr_rec_t* diversion = sippmh_parse_diversion(value, "Diversion");
  if (!diversion) return;
  const char* display = nullptr;
  const char* number = nullptr;
  const char* uri = nullptr;
  if (const sip_location_hdr_rec_t* location = diversion->locationInfo) {
    display = location->display_name;
    if (const sip_url_rec_t* url = location->genUrl) {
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
  ccsip_check_set_privacy_screen(&out_number, &out_name, &out_uri, display, number, uri, diversion->privacy, FALSE);
  copy_text(name_out, unescaped(out_name));
  copy_text(number_out, unescaped(out_number));
  copy_text(uri_out, unescaped(out_uri));
  sippmh_free_diversion(diversion);
}

}  // namespace

void ccsip_parse_diversion_header(sip_ccb_rec_t* ccb, const sip_message_rec_t* message) {
  if (!ccb) return;
  zpr_free(ccb->diversion_info);
  auto* info = static_cast<ccsip_diversion_info_t*>(zpr_calloc(1, sizeof(ccsip_diversion_info_t)));
  ccb->diversion_info = info;
  if (!info || !message) return;
  const char* values[CCSIP_MAX_DIVERSION_HEADERS] = {};
  uint16_t count =
      httpish_msg_get_num_particular_headers(message, "Diversion", nullptr, values, CCSIP_MAX_DIVERSION_HEADERS);
  if (count == 0) return;
  if (count > CCSIP_MAX_DIVERSION_HEADERS) count = CCSIP_MAX_DIVERSION_HEADERS;
  ccb->redirect_kind = 3;
  if (values[0]) {
    read_diverting_party(values[0], info->last_redirect_name, info->last_redirect_number, info->last_redirect_uri);
  }
  if (values[count - 1]) {
    read_diverting_party(values[count - 1], info->orig_called_name, info->orig_called_number, info->orig_called_uri);
  }
}
