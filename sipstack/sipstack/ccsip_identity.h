#pragma once
// Who the other party is: the privacy a Remote-Party-ID or Diversion asks for, the ring or
// tone an Alert-Info asks for, and names beside which no number may be shown.

#include <string>

#include "sipstack/common/zpr_types.h"
#include "sipstack/sipstack/ccsip_ccb.h"
#include "sipstack/sipstack/httpish.h"

/// Name codes the display layer translates (0x80 followed by a code character).
#define CCSIP_NAME_RESTRICTED "\x80\x36"
#define CCSIP_NAME_UNKNOWN "\x80\x38"
#define CCSIP_NAME_CONFERENCE "\x80\x34"
/// The host's phrase shown in place of a hidden number.
#define CCSIP_PHRASE_HIDDEN_NUMBER 1056
/// Longest name kept from a display name.
#define CCSIP_MAX_IDENTITY_NAME 64

/// Sets number, name and (when given) URI of a party from what the header offers and the
/// privacy it asks for; true when the identity is hidden. `connected` is true for the
/// connected party (whose hidden number is replaced by the host's phrase).
boolean ccsip_check_set_privacy_screen(std::string* number, std::string* name, std::string* uri,
                                       const char* display, const char* in_number, const char* in_uri,
                                       const char* privacy, boolean connected);

/// Reads an Alert-Info value into the CCB's alert kind, ring and tone.
void parseAlertingHeader(sip_ccb_rec_t* ccb, const char* value);

/// True when no number may be shown beside this name (conference names and their codes). A
/// name starting with 0x80 0x43 is rewritten to the conference code.
boolean ccsip_is_special_name_to_mask_display_number(char* name);

/// Replaces the CCB's Remote-Party-ID entries by those of the message (at most 10); true when
/// the message carried any. An entry that cannot be parsed stays empty.
boolean ccsip_parse_rpid(sip_ccb_rec_t* ccb, const sip_message_rec_t* message);

/// Stores the message's first Resource-Priority (namespace, priority, level) in the CCB; true
/// when one was stored. `count` (when given) gets the number of Resource-Priority headers.
boolean ccsip_parse_resource_priority_header(const sip_message_rec_t* message, sip_ccb_rec_t* ccb,
                                             uint16_t* count);

/// Who diverted a call: the original called party (from the last Diversion header) and the
/// last redirecting party (from the first). Plain data, freed with zpr_free.
#define CCSIP_DIVERSION_TEXT_SIZE 256
typedef struct {
  char orig_called_name[CCSIP_DIVERSION_TEXT_SIZE];
  char orig_called_number[CCSIP_DIVERSION_TEXT_SIZE];
  char orig_called_uri[CCSIP_DIVERSION_TEXT_SIZE];
  char last_redirect_name[CCSIP_DIVERSION_TEXT_SIZE];
  char last_redirect_number[CCSIP_DIVERSION_TEXT_SIZE];
  char last_redirect_uri[CCSIP_DIVERSION_TEXT_SIZE];
} ccsip_diversion_info_t;
#define CCSIP_MAX_DIVERSION_HEADERS 25

/// Replaces the CCB's diversion record by one read from the message's Diversion headers (six
/// empty texts when there is none; the redirect kind becomes 3 when there is one).
void ccsip_parse_diversion_header(sip_ccb_rec_t* ccb, const sip_message_rec_t* message);

/// Number and URI of a party's SIP URL: the x-kestrava-number value (with the user-and-host
/// text as URI) when the URL has one; the user part when the host is an IP address and the user
/// a directory number; else only the user-and-host text as URI.
void ccsip_set_dn_and_uri_from_sipurl(const sip_url_rec_t* url, const char* user, std::string* number,
                                      std::string* uri);

/// The CCB's alternative callback number: the x-kestrava-callback-number parameter of the
/// Remote-Party-ID in use, or empty.
void ccsip_set_alt_callback_number(sip_ccb_rec_t* ccb);

/// The number with "@host" appended when the host is a domain name other than the line's proxy
/// (line 0: the line whose number is the called number).
std::string ccsip_set_url_domain(const char* number, const char* host, const char* called_number, int line);

/// Takes the far party's identity (calling party of an incoming call, called party of an
/// outgoing one) from the first usable Remote-Party-ID, through the privacy it asks for; true
/// when one was applied. `display_allowed` is false when the party asked for full privacy.
boolean ccsip_set_caller_id_from_rpid(boolean set_presentation, sip_ccb_rec_t* ccb, boolean* display_allowed);

/// Reads the message's identity headers and Call-Info and tells call control (FEATURE CALLINFO).
/// `flag` asks call control not to update what the user sees.
void ccsip_update_callinfo(sip_message_rec_t* message, sip_ccb_rec_t* ccb, boolean flag);

/// True when the message's first usable Remote-Party-ID withholds the party's identity (a
/// missing privacy parameter withholds it too).
boolean ccsip_rpid_withheld(const sip_message_rec_t* message);
