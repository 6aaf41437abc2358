#pragma once
// The SIP messages of the subscription manager: SUBSCRIBE and subscription REFER, the NOTIFY
// of a subscription or of an unsolicited transaction, the answers to incoming SUBSCRIBE and
// NOTIFY, their Route and Contact headers, and the event bodies both ways (XML codec).
//
// Builders return 1 when the message went to the transport, 0 when it was not sent (the
// message is released and the failure logged). SIP task only.

#include <cstdint>
#include <string>

#include "sipstack/common/zpr_types.h"
#include "sipstack/sipstack/ccsip_subsmanager.h"
#include "sipstack/sipstack/httpish.h"

/// SUBSCRIBE, or REFER for packages 6 and 9. `refresh` keeps the dialog's identity;
/// `with_credentials` adds the kept Authorization value.
int sipSPISendSubscribe(sip_scb_rec_t* scb, boolean refresh, boolean with_credentials);
/// NOTIFY of a subscription (record kind 0) or of an unsolicited transaction (any other kind).
int sipSPISendSubNotify(sip_subs_common_t* record, boolean with_credentials);
/// Answers the incoming SUBSCRIBE or NOTIFY kept under `cseq` with `code`.
int sipSPISendSubscribeNotifyResponse(sip_scb_rec_t* scb, uint16_t code, uint32_t cseq);
/// Route headers from the call's or the record's route set; 1 also when there is none.
int sipSPIAddRouteHeadersToSubNot(sip_message_rec_t* message, const sip_scb_rec_t* scb);
/// The Contact of a record: the line's Contact (or Name) at the local address, or the MAC
/// address when `use_mac`; 0 when added.
int sm_add_contact(const sip_subs_common_t* record, boolean use_mac, sip_message_rec_t* message);
/// Adds each event record as a body part (by its type); 1 when every record was encoded.
int add_content(const sip_event_body_rec_t* list, sip_message_rec_t* message, const char* caller);
/// Decodes one body of `package` into a one-record list; 0, or -1 (nothing left in *out).
int parse_body(const char* text, uint32_t package, int length, sip_event_body_rec_t** out, const char* caller,
               uint8_t is_request);
/// The bodies of a NOTIFY as a list (XML parts decoded, others raw); 1, or 0 with nothing kept.
int decode_message_body(sip_message_rec_t* message, uint32_t package, sip_event_body_rec_t** list);

/// The Request-URI of a SUBSCRIBE or PUBLISH target: a target written as a sip: or sips: URI
/// stands as it is (at most 511 characters); otherwise "sip:" and the target (a user, or
/// user@host, at most 507 characters), then "@" and `destination` when it names no host.
std::string sm_target_uri(const char* target, const zpr_ip_addr_t& destination);
/// The URI text of a Contact location, "sip:user@host:port" (never with a password: a
/// password written into a peer's Contact is not sent back); ";user=phone" when the URI says
/// so. Empty when the location is not a SIP URL.
void sm_contact_uri(const sip_location_hdr_rec_t* location, char* out, size_t size);
/// The destination of a response from the Via text (maddr, else received, else host; the
/// Via's port, else 5060 or what the look-up gives). False when it cannot be resolved.
boolean sm_via_destination(const char* via_text, zpr_ip_addr_t* address, uint16_t* port);
