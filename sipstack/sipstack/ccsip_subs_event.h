#pragma once
// The subscription manager's event packages and the release of decoded event bodies.
//
// An event package names the SIP event a subscription, NOTIFY or REFER belongs to; the XML
// event-body codec (sipstack/src-common/ccxml.h) takes it as the kind of body to decode.

struct sip_event_body_rec_t;

/// Event packages; the Event header text is given for those that have one.
typedef enum {
  CC_SUBSCRIPTIONS_DIALOG_EXT = 2,               // "dialog": shared-line and hook-state dialogs
  CC_SUBSCRIPTIONS_SIP_PROFILE_EXT = 3,          // "sip-profile": incoming NOTIFY only
  CC_SUBSCRIPTIONS_KPML_EXT = 4,                 // "kpml": key-press reporting
  CC_SUBSCRIPTIONS_PRESENCE_EXT = 5,             // "presence": busy-lamp field
  CC_SUBSCRIPTIONS_REMOTECC_EXT = 6,             // "refer": remote call control
  CC_SUBSCRIPTIONS_REMOTECC_OPTIONSIND_EXT = 7,  // answer to the options indication of REGISTER
  CC_SUBSCRIPTIONS_CONFIGAPP_EXT = 8,            // configuration updates carried in REFER
  CC_SUBSCRIPTIONS_ALARM_EXT = 9,                // alarm sent as REFER
  CC_SUBSCRIPTIONS_MEDIA_INFO_EXT = 10           // media control carried in INFO
} subs_event_package_t;

/// Releases a list of decoded event bodies, following next: the raw text of raw and alarm
/// records, the bulk-update contact nodes of remote-call-control requests, then each record.
/// A null list is allowed. The feature data of a data pass-through request is not released:
/// the receiver of the request keeps it.
void free_event_data(sip_event_body_rec_t* list);
