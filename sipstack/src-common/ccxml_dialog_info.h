#pragma once
// RFC 4235 dialog-information bodies ("application/dialog-info+xml") with the call-control
// server's call-information elements (namespace
// "urn:x-kestrava:parmams:xml:ns:dialog-info:dialog:callinfo-dialog", matched by local name).
//
// Shared lines read the server's dialog state from these bodies; the phone reports its own
// hook state with one. The reader keeps the first two dialogs of a body; the writer emits
// the hook-state body from a fixed template.

#include <cstdint>

struct _xmlNode;
struct _xmlDoc;

/// Dialogs a record holds; later "dialog" elements are ignored.
#define DIALOG_INFO_MAX_DIALOGS 2
/// Pieces of the route set, each at most 15 characters.
#define DIALOG_ROUTE_SET_PIECES 5

typedef struct {
  char display_name[64];          // "display" attribute of "identity"
  char identity[350];             // text of "identity"
  char target_param_name[32];     // "pname" of the last "param" of "target"
  char target_param_value[32];    // "pval" of the last "param" of "target"
  char target_uri[64];            // "uri" attribute of "target"
  char session_description_type[32];  // "type" attribute of "session-description"
  int16_t cseq;                   // content of "cseq"
} dialog_participant_t;

typedef struct {
  int32_t state_event;  // eventValues of the "event" attribute of "state"
  int32_t state_code;   // "code" attribute of "state"
  int32_t state;        // stateType: 0 trying, 1 proceeding, 2 early, 3 confirmed, 4 other
  int32_t park_event;   // parkEventValues of "park"/"event"
  int32_t park_interval;
  char gci[128];        // global call id
  int32_t duration;
  int16_t instance;
  int32_t orientation;  // callOrientation: 0 unspecified, 1 to, 2 from
  int32_t lock;         // callLock: 0 unlocked, 1 locked, 2 remote-locked
  char replaces_call_id[128];
  char replaces_local_tag[64];
  char replaces_remote_tag[64];
  char referrer_display_name[64];  // "display-name" of "reffered-by" (the server's spelling)
  char referrer_uri[64];
  char route_set[DIALOG_ROUTE_SET_PIECES][16];  // the "route-set" text in consecutive pieces
  dialog_participant_t local;
  dialog_participant_t remote;
  char dialog_id[32];
  char call_id[128];
  char local_tag[64];
  char remote_tag[64];
  int32_t direction;  // directionValues: 0 initiator, 1 recipient
  char primary_call_id[128];
  char primary_local_tag[64];
  char primary_remote_tag[64];
  int32_t hold_reason;  // call-control hold reason: 0 none, 1 transfer, 2 conference, 6 internal
  char cfwdall_set[128];
  char cfwdall_clear[128];
} dialog_rec_t;

/// Dialog information (type 6).
typedef struct {
  int32_t version;
  int32_t state;  // stateValues: 0 partial, 1 full (anything else)
  char entity[64];
  dialog_rec_t first_dialog;
  int32_t dialog_count;  // dialog records filled, 0 to 2
  dialog_rec_t second_dialog;
} sip_dialog_info_t;

/// Fills the record from a parsed body; does nothing when the root is not "dialog-info".
/// The caller sets the dialog count to 0 first.
void parse_dialog_info(struct _xmlNode* root, struct _xmlDoc* doc, sip_dialog_info_t* info);
void parse_dialog_participant(struct _xmlNode* participant, struct _xmlDoc* doc, dialog_participant_t* out);
void parse_call_park_children(struct _xmlNode* park, struct _xmlDoc* doc, dialog_rec_t* dialog);
/// The hook-state body of the record's first dialog, or null (logged) when it does not fit
/// in 2,046 characters or memory is short.
char* frame_dialog_info(const sip_dialog_info_t* info);
