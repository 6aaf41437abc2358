// REGISTER and bulk REGISTER requests.

#include "sipstack/sipstack/ccsip_register_send.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_socket.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/gsm/gsm_api.h"
#include "sipstack/sipstack/ccsip_messaging.h"
#include "sipstack/sipstack/ccsip_neighbours.h"
#include "sipstack/sipstack/ccsip_transport.h"
#include "sipstack/sipstack/ccsip_trx.h"
#include "sipstack/src-common/ccxml.h"
#include "sipstack/src-common/config.h"

namespace {

// Builds and sends the REGISTER of a single line and the bulk REGISTER that covers all lines. Both
// senders take their headers from the same builder, which stores From, To and expiry in the ccb;
// the bulk sender then adds two XML bodies, the contact list and the options indication, before
// sending. The single sender may look up the proxy address first, while the bulk sender needs a
// valid reg_addr from the start. Both return 1 once the request is sent and 0 otherwise, and on
// failure they drop the REGISTER transaction entry.
const char kRemoteccRequest[] = "application/x-kestrava-remotecc-request+xml";

// An empty value, the unprovisioned marker in either case, or anything beginning with the digit 0,
// such as an all-zero address, counts as no outbound proxy.
bool outbound_configured() {
  char outbound[MAX_IPADDR_STR_LEN];
  config_get_string(CFGID_outboundProxy, outbound, sizeof(outbound));
  return outbound[0] && zpr_strcasecmp(outbound, CFG_UNPROVISIONED) != 0 && outbound[0] != '0';
}

// On success the text belongs to the message and must not be freed by the caller; on failure it is
// still the caller's to free.
bool add_remotecc_body(sip_message_rec_t* message, char* text) {
  return httpish_msg_add_body(message, text, static_cast<int32_t>(strlen(text)), kRemoteccRequest,
                              SIP_CONTENT_DISPOSITION_SESSION, 0, nullptr) == HSTATUS_SUCCESS;
}

}  // namespace

// Returns a message that the caller owns, or null with the message freed and the transaction entry
// dropped. The ccb's proxy_name and reg_addr must be set, because the first gives the host of the
// address and the type of the second decides whether the host needs the square brackets of an IPv6
// literal. User 1001 at host pbx becomes sip:1001@pbx, and a null user leaves the part before the
// @ empty.
sip_message_rec_t* sipSPIBuildRegisterHeaders(sip_ccb_rec_t* ccb, const char* user, int expires, boolean bulk) {
  static const char fname[] = "sipSPIBuildRegisterHeaders";
  if (!ccb) return nullptr;
  char escaped[94];
  sippmh_convertURLCharToEscChar(user ? user : "", user ? static_cast<int>(strlen(user)) : 0, escaped, sizeof(escaped),
                                 TRUE);
  const char* format = ccb->reg_addr.type == ZPR_IP_ADDR_IPV6 ? "<sip:%s@[%s]>" : "<sip:%s@%s>";
  char address[MAX_SIP_URL_LENGTH];
  snprintf(address, sizeof(address), format, escaped, ccb->proxy_name);
  // The From and its tag are made once, so that every refresh is in the same registration.
  if (!ccb->from || !ccb->from[0]) {
    char tag[MAX_SIP_TAG_LENGTH];
    sip_util_make_tag(tag);
    std::string from = std::string(address) + ";tag=" + tag;
    ccb->from = STRLIB_UPDATE(ccb->from, from.c_str());
    ccb->from_tag = STRLIB_UPDATE(ccb->from_tag, tag);
  }
  // The To is rebuilt on each call and carries no tag, so it follows a changed proxy name, whereas
  // an existing From keeps its old text.
  ccb->to = STRLIB_UPDATE(ccb->to, address);
  // The stored value is unsigned, so a negative expiry is kept as 0 instead of turning into a huge
  // number.
  ccb->reg_expires = static_cast<uint32_t>(expires > 0 ? expires : 0);
  uint32_t flags = SIP_HEADER_CONTACT_BIT | SIP_HEADER_REGISTER_BIT;
  // With no active server (a pass-through walking the home servers) an Expires 0 REGISTER has
  // no option tag to announce: it goes without a Supported header instead of not at all.
  char supported[1024];
  if (sip_build_supported(ccb, sipMethodRegister, supported, sizeof(supported))) flags |= SIP_HEADER_SUPPORTED_BIT;
  if (ccb->authorization) flags |= SIP_HEADER_AUTHENTICATION_BIT;
  // For a bulk request the length bit is left off, because its bodies are only added after this
  // function has returned.
  if (!bulk) flags |= SIP_HEADER_CONTENT_LENGTH_BIT;
  if (ccb->send_reason_header) flags |= SIP_HEADER_REASON_BIT;
  if (SipDebugRegState) buginf("TOVAK-MSG_SEND_REQ: %s: Sending %s...\n", fname, "REGISTER");
  sip_message_rec_t* message = httpish_msg_create();
  // The Expires header is added only once CreateRequest has succeeded; either failure leads to the
  // same clean-up.
  if (!CreateRequest(ccb, flags, 0, sipMethodRegister, message, FALSE, 0) ||
      httpish_msg_add_int_header(message, "Expires", expires) != HSTATUS_SUCCESS) {
    err_msg("%s: Error: REGISTER message build unsuccessful.\n", fname);
    httpish_msg_free(message);
    clean_method_request_trx(ccb, sipMethodRegister, TRUE);
    return nullptr;
  }
  return message;
}

int sipSPISendRegister(sip_ccb_rec_t* ccb, boolean retry, const char* user, int expires) {
  static const char fname[] = "SIPSPISendRegister";
  if (!ccb) return 0;
  sip_message_rec_t* message = sipSPIBuildRegisterHeaders(ccb, user, expires, FALSE);
  if (!message) {
    err_msg("%s: Error: Building Register Headers.\n", fname);
    return 0;
  }
  bool outbound = outbound_configured();
  // The proxy name is looked up only on a first attempt, so a retry goes to the address already
  // found. With an outbound proxy the lookup is skipped too, except for the backup ccb, which is
  // resolved by its own name.
  if (!retry && (!outbound || ccb->index == REG_BACKUP_CCB)) {
    zpr_ip_addr_t found = ip_addr_invalid;
    uint16_t port = ccb->reg_port;
    // The server lookup comes first and may change the port; the plain host lookup is the
    // fallback. If both fail, reg_addr is made invalid, so that the check below refuses to send to
    // an old address unless an outbound proxy can take the request.
    int status = sipTransportGetServerAddrPort(ccb->proxy_name, &found, &port, &ccb->srv_handle);
    if (status != 0) status = dnsGetHostByName(ccb->proxy_name, &found, 100, 1);
    if (status == 0) {
      util_ntohl(&ccb->reg_addr, &found);
      ccb->reg_port = port;
    } else {
      ccb->reg_addr = ip_addr_invalid;
    }
  }
  if (util_check_if_ip_valid(&ccb->reg_addr) || outbound) {
    if (SendRequest(ccb, message, sipMethodRegister, FALSE, TRUE, FALSE)) return 1;
  } else {
    err_msg("%s: Unable to retrieve address of proxy.\n", fname);
    // The message is freed here only because SendRequest was never given it.
    httpish_msg_free(message);
  }
  clean_method_request_trx(ccb, sipMethodRegister, TRUE);
  return 0;
}

// Writes one element for each contact from next_contact up to num_contacts, and never beyond
// MAX_BULK_REG_CONTACTS. It only reads the shared contact list; resetting next_contact is left to
// the sender.
boolean sip_build_bulk_reg_body(char* out, int size) {
  if (!out || size <= 0) return FALSE;
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<x-kestrava-remotecc-request>\n<bulkregisterreq>\n";
  sip_bulk_reg_info_t& info = sip_bulk_reg_info;
  char element[128];
  for (uint32_t i = info.next_contact; i < info.num_contacts && i < MAX_BULK_REG_CONTACTS; ++i) {
    const sip_bulk_reg_contact_t& contact = info.contacts[i];
    element[0] = '\0';
    if (contact.all == 1) {
      snprintf(element, sizeof(element), "<contact all=\"true\">\n");
    } else if (contact.low && contact.high) {
      if (contact.low == contact.high) snprintf(element, sizeof(element), "<contact line=\"%u\">\n", contact.low);
      else snprintf(element, sizeof(element), "<contact low=\"%u\" high=\"%u\">\n", contact.low, contact.high);
    } else if (contact.line) {
      snprintf(element, sizeof(element), "<contact line=\"%u\">\n", contact.line);
    }
    text += element;
    // Here an empty marker selects the action: an empty register_marker asks to register, even if
    // unregister_marker is empty as well.
    if (!contact.register_marker[0]) text += "<register></register>\n";
    else if (!contact.unregister_marker[0]) text += "<unregister></unregister>\n";
    text += "</contact>\n";
  }
  text += "</bulkregisterreq>\n</x-kestrava-remotecc-request>\n";
  // 2047 characters and the terminating null exactly fill the 2048 bytes that addBulkRegBody
  // allocates. A smaller caller buffer cuts the text further.
  if (text.size() > 2047) text.resize(2047);
  sstrncpy(out, text.c_str(), static_cast<size_t>(size));
  return TRUE;
}

int addBulkRegBody(sip_message_rec_t* message) {
  static const char fname[] = "addBulkRegBody";
  char* text = static_cast<char*>(zpr_malloc(2048));
  if (!text) {
    err_msg("%s: Error: Unable to alloc memory\n", fname);
    // The message is gone after this failure, so the caller must not touch or free it again.
    httpish_msg_free(message);
    return 0;
  }
  sip_build_bulk_reg_body(text, 2048);
  if (!add_remotecc_body(message, text)) {
    zpr_free(text);
    return 0;
  }
  return 1;
}

// Fills an event record, encodes it as XML text and attaches the text. It leaves the message alone
// on failure, so freeing that is the caller's task.
int addOptionsIndBody(sip_message_rec_t* message) {
  static const char fname[] = "addOptionsIndBody";
  auto* record = static_cast<sip_event_body_rec_t*>(ccAllocXML(sizeof(sip_event_body_rec_t)));
  if (!record) {
    err_msg("SIP : %s : memory allocation for evt_data_ptr failed\n", fname);
    return 0;
  }
  record->type = EVT_BODY_REMOTECC_REQUEST;
  rcc_request_rec_t& request = record->u.rcc_request;
  request.rcc_request_type = RCC_OPTIONS_IND;
  rcc_optionsind_t& options = request.optionsind;
  options.max = 6;
  sstrncpy(options.dialog1.usage, "hook status", sizeof(options.dialog1.usage));
  sstrncpy(options.dialog2.usage, "shared line", sizeof(options.dialog2.usage));
  sstrncpy(options.presence.usage, "blf speed dial", sizeof(options.presence.usage));
  if (!cc_media_isPresentationSupported()) sstrncpy(options.bfcp, "No", sizeof(options.bfcp));
  config_get_string(CFGID_joinDxferPolicy, options.join_dxfer_policy, sizeof(options.join_dxfer_policy));
  char* text = xmlEncodeEventData(record);
  // The record is freed before the text is checked, because it is no longer needed whether or not
  // the encoding worked.
  free_event_data(record);
  if (!text) {
    err_msg("SIP : %s :  Framing XML Body failed\n", fname);
    return 0;
  }
  if (!add_remotecc_body(message, text)) {
    zpr_free(text);
    return 0;
  }
  return 1;
}

// The unnamed retry argument has no effect: no address lookup is done here, so reg_addr must
// already be valid.
int sipSPISendBulkRegister(sip_ccb_rec_t* ccb, boolean, const char* user, int expires) {
  static const char fname[] = "sipSPISendBulkRegister";
  if (!ccb) return 0;
  sip_message_rec_t* message = sipSPIBuildRegisterHeaders(ccb, user, expires, TRUE);
  if (!message) {
    err_msg("%s: Error: Building Register Headers.\n", fname);
    return 0;
  }
  if (!addBulkRegBody(message)) {
    err_msg("%s: Error: BulkReg Body build unsuccessful.\n", fname);
    sip_bulk_reg_info.next_contact = 0;
    clean_method_request_trx(ccb, sipMethodRegister, TRUE);
    return 0;
  }
  if (!addOptionsIndBody(message)) {
    err_msg("%s: Error: OptionsInd Body build unsuccessful.\n", fname);
    httpish_msg_free(message);
    clean_method_request_trx(ccb, sipMethodRegister, TRUE);
    return 0;
  }
  // The body is complete, so the position returns to 0 and the next bulk REGISTER lists the
  // contacts from the first again.
  sip_bulk_reg_info.next_contact = 0;
  if (util_check_if_ip_valid(&ccb->reg_addr)) {
    if (SendRequest(ccb, message, sipMethodRegister, FALSE, TRUE, FALSE)) {
      ccsip_set_bulk_reg_status(BULK_REG_INITIATED);
      sip_bulk_reg_info.bulk_reg_resp_code = 0;
      sip_bulk_reg_info.reg_update_pending = 0;
      return 1;
    }
  } else {
    err_msg("%s: Unable to retrieve address of proxy.\n", fname);
    httpish_msg_free(message);
  }
  clean_method_request_trx(ccb, sipMethodRegister, TRUE);
  return 0;
}
