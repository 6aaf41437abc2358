// Bulk registration state.

#include "sipstack/sipstack/ccsip_register_bulk.h"

#include <cstring>

#include "sipstack/ccapp/ccapp_api.h"
#include "sipstack/common/plat_api.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/sipstack/ccsip_reg_mgr.h"
#include "sipstack/sipstack/ccsip_transport.h"
#include "sipstack/sipstack/httpish.h"
#include "sipstack/src-common/ccxml.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/sip_config.h"

sip_bulk_reg_info_t sip_bulk_reg_info;

namespace {

const char kNa[] = "na";

void set_marker(char* marker, const char* value) { sstrncpy(marker, value, sizeof(sip_bulk_reg_contact_t::register_marker)); }

void reset_contact(sip_bulk_reg_contact_t& contact) {
  contact.all = 0;
  contact.low = contact.high = contact.line = 0;
  set_marker(contact.register_marker, kNa);
  set_marker(contact.unregister_marker, kNa);
}

int in_range_or_8(int value) { return value >= 1 && value <= MAX_REG_LINES ? value : MAX_REG_LINES; }

}  // namespace

void init_bulk_reg_info() {
  sip_bulk_reg_info_t& info = sip_bulk_reg_info;
  info.bulk_reg_status = BULK_REG_NONE;
  info.last_line_button_configured = MAX_REG_LINES;
  info.last_line_button_present = MAX_REG_LINES;
  info.reg_update_pending = 0;
  info.bulk_reg_resp_code = 0;
  button_to_index_map_init();
  info.reg_refresh = FALSE;
  info.register_remaining_lines = 0;
  if (ccsip_bulk_reg_conditions_met()) {
    init_bulk_reg_contact();
    update_bulk_reg_contact_info(info.last_line_button_present);
  } else {
    info.bulk_reg_status = BULK_REG_DISABLED;
    if (SipDebugRegState) buginf("TOVAK-REG: %s: Bulk reg conditions not met.Disabling Bulk Reg\n", "init_bulk_reg_info");
  }
  info.unot_hook_status = info.unot_shared_line = info.unot_presence = info.bfcp_supported = 0;
}

boolean ccsip_bulk_reg_conditions_met() {
  char proxy[MAX_IPADDR_STR_LEN] = "";
  sip_config_get_proxy_addr(1, proxy, sizeof(proxy));
  if (zpr_strcasecmp(proxy, "USECORVANE") != 0) {
    if (SipDebugRegState) buginf("TOVAK-REG: %s: Non BRIXA mode\n", "ccsip_bulk_reg_conditions_met");
    return FALSE;
  }
  int transport = 0;
  config_get_value(CFGID_transportLayerProtocol, &transport, sizeof(transport));
  if (transport == CONN_UDP) {
    if (SipDebugRegState) buginf("TOVAK-REG: %s: UDP Transport used\n", "ccsip_bulk_reg_conditions_met");
    return FALSE;
  }
  return TRUE;
}

void button_to_index_map_init() {
  int last = 0;
  for (int button = 1; button <= MAX_REG_LINES; ++button) {
    int index = 0;
    config_get_line_value(CFGID_LINE_Index, &index, sizeof(index), button);
    if (index > 0 && sip_config_check_line(button)) {
      sip_bulk_reg_info.button_line_index[button - 1] = index;
      last = button;
    } else {
      sip_bulk_reg_info.button_line_index[button - 1] = 0;
    }
  }
  if (last) {
    ccsip_set_last_line_button_configured(last);
  } else {
    sip_bulk_reg_info.bulk_reg_status = BULK_REG_DISABLED;
    if (SipDebugRegState) {
      buginf("TOVAK-REG: %s: No Line Indexes found.Bulk Register Status has been set to DISABLED.Talking to old BRIXA\n",
             "button_to_index_map_init");
    }
  }
}

void init_bulk_reg_contact_info(int index) {
  if (index < 0 || index > 1) {
    err_msg("TOVAK-REG: %s: Incorrect index passed\n", "init_bulk_reg_contact_info");
    return;
  }
  reset_contact(sip_bulk_reg_info.contacts[index]);
}

void init_bulk_reg_contact() {
  init_bulk_reg_contact_info(0);
  init_bulk_reg_contact_info(1);
  set_marker(sip_bulk_reg_info.contacts[0].register_marker, "");
  sip_bulk_reg_info.contacts[0].all = 1;
  sip_bulk_reg_info.next_contact = 0;
  sip_bulk_reg_info.num_contacts = 1;
}

boolean update_bulk_reg_contact_info(int available) {
  sip_bulk_reg_info_t& info = sip_bulk_reg_info;
  int configured = in_range_or_8(info.last_line_button_configured);
  boolean result = FALSE;
  if (available < configured) {
    int low = MAX_REG_LINES;
    int high = 0;
    for (int button = available + 1; button <= configured; ++button) {
      int index = info.button_line_index[button - 1];
      if (index <= 0) continue;
      if (index < low) low = index;
      if (index > high) high = index;
    }
    sip_bulk_reg_contact_t& contact = info.contacts[1];
    if (static_cast<int>(contact.low) != low || static_cast<int>(contact.high) != high) {
      contact.low = static_cast<uint32_t>(low);
      contact.high = static_cast<uint32_t>(high);
      set_marker(contact.unregister_marker, "");
      result = TRUE;
      if (SipDebugRegState) buginf("TOVAK-REG: %s: Reg Update Needed set to TRUE\n", "update_bulk_reg_contact_info");
    }
    info.num_contacts = 2;
  } else {
    if (info.num_contacts != 1) {
      reset_contact(info.contacts[1]);
      result = TRUE;
    }
    info.num_contacts = 1;
  }
  info.next_contact = 0;
  if (SipDebugRegState) {
    for (uint32_t i = 0; i < info.num_contacts; ++i) {
      const sip_bulk_reg_contact_t& c = info.contacts[i];
      buginf("Index : %u, All : %d, low : %u, high : %u, line : %u, Register : %s, Unregister : %s\n", i, c.all, c.low,
             c.high, c.line, c.register_marker, c.unregister_marker);
    }
  }
  return result;
}

int ccsip_get_last_line_button_present() {
  int value = sip_bulk_reg_info.last_line_button_present;
  if (value < 1 || value > MAX_REG_LINES) sip_bulk_reg_info.last_line_button_present = MAX_REG_LINES;
  return in_range_or_8(value);
}

int ccsip_get_last_line_button_configured() {
  int value = sip_bulk_reg_info.last_line_button_configured;
  if (value < 1 || value > MAX_REG_LINES) sip_bulk_reg_info.last_line_button_configured = MAX_REG_LINES;
  return in_range_or_8(value);
}

void ccsip_set_last_line_button_present(int n) {
  if (n < 1 || n > MAX_REG_LINES) {
    buginf("TOVAK-%s: %s: last line present value %d greater than max supported\n", "SIP_REG",
           "ccsip_set_last_line_button_present", n);
    n = MAX_REG_LINES;
  }
  sip_bulk_reg_info.last_line_button_present = static_cast<uint16_t>(n);
}

void ccsip_set_last_line_button_configured(int n) {
  if (n == 0) n = MAX_REG_LINES;
  if (n < 1 || n > MAX_REG_LINES) {
    err_msg("TOVAK-%s: %s: failed: incorrect last line configured value passed in %d\n", "SIP_REG",
            "ccsip_set_last_line_button_configured", n);
    return;
  }
  sip_bulk_reg_info.last_line_button_configured = static_cast<uint16_t>(n);
}

const char* sip_bulk_reg_status2string(int status) {
  switch (status) {
    case BULK_REG_NONE: return "BULK_REG_NONE";
    case BULK_REG_INITIATED: return "BULK_REG_INITIATED";
    case BULK_REG_SUCCESS: return "BULK_REG_SUCCESS";
    case BULK_REG_DISABLED: return "BULK_REG_DISABLED";
    default: return "UNKNOWN_BULK_REG_STATUS";
  }
}

void ccsip_set_bulk_reg_status(int status) {
  if (status < BULK_REG_NONE || status > BULK_REG_DISABLED) {
    err_msg("TOVAK-%s: %s: failed: Incorrect bulk reg status passed in %d\n", "SIP_REG", "ccsip_set_bulk_reg_status",
            status);
    return;
  }
  if (SipDebugRegState) {
    buginf("TOVAK-REG: Transitioning bulk reg status from %s to %s\n",
           sip_bulk_reg_status2string(static_cast<int>(sip_bulk_reg_info.bulk_reg_status)),
           sip_bulk_reg_status2string(status));
  }
  sip_bulk_reg_info.bulk_reg_status = static_cast<uint32_t>(status);
}

void bulk_reg_set_status(int status) { ccsip_set_bulk_reg_status(status); }
int ccsip_get_bulk_reg_status() { return static_cast<int>(sip_bulk_reg_info.bulk_reg_status); }
void ccsip_set_reg_refresh(boolean flag) { sip_bulk_reg_info.reg_refresh = flag ? 1 : 0; }
boolean ccsip_is_reg_refresh() { return sip_bulk_reg_info.reg_refresh ? TRUE : FALSE; }
boolean ccsip_bulkreg_does_zpx_support_bfcp() { return sip_bulk_reg_info.bfcp_supported ? TRUE : FALSE; }

int show_bulk_reg_info_cmd() {
  const sip_bulk_reg_info_t& info = sip_bulk_reg_info;
  const char rule49[] = "-------------------------------------------------\n";
  const char rule59[] = "-----------------------------------------------------------\n";
  debugif_printf("%s", rule49);
  debugif_printf("Bulk Registration Status : %d\n", static_cast<int>(info.bulk_reg_status));
  debugif_printf("Bulk Registration Update Pending : %s \n", info.reg_update_pending ? "TRUE" : "FALSE");
  debugif_printf("Last Line Button Configured : %d \n", info.last_line_button_configured);
  debugif_printf("Last Line Button Present : %d \n", info.last_line_button_present);
  debugif_printf("%s%s", rule49, rule49);
  debugif_printf("Button                                      Index\n");
  for (int b = 1; b <= MAX_REG_LINES; ++b) debugif_printf("%d                                      %d\n", b, info.button_line_index[b - 1]);
  debugif_printf("%s", rule49);
  debugif_printf("%s", rule59);
  debugif_printf("Index     all    low    high    line    register  unregister\n");
  debugif_printf("-----     ---    ---    ----    ----    --------  ----------\n");
  for (int i = 0; i < 2; ++i) {
    const sip_bulk_reg_contact_t& c = info.contacts[i];
    debugif_printf("\n%d,    %d,   %u,   %u,    %u,   %s,  %s\n", i, c.all, c.low, c.high, c.line,
                   c.register_marker[0] ? "" : "true", c.unregister_marker[0] ? "" : "true");
  }
  debugif_printf("# of bulk reg contacts: %u\n", info.num_contacts);
  debugif_printf("%s", rule59);
  return 0;
}

void ccsip_bulk_reg_read_response(const sip_message_rec_t* response) {
  static const char fname[] = "ccsip_bulk_reg_read_response";
  if (!response || !response->raw_body || response->content_length <= 0) return;
  const char* start = strstr(response->raw_body, "<x-kestrava-remotecc-response");
  if (!start) return;
  const char* xml = strstr(response->raw_body, "<?xml");
  if (xml && xml < start) start = xml;
  const char* end = strstr(start, "</x-kestrava-remotecc-response>");
  int length = end ? static_cast<int>(end - start) + static_cast<int>(strlen("</x-kestrava-remotecc-response>"))
                   : static_cast<int>(strlen(start));
  sip_event_body_rec_t* body = nullptr;
  sip_bulk_reg_info_t& info = sip_bulk_reg_info;
  if (xmlDecodeEventData(7, start, length, &body, 0) != 0 || !body) {
    err_msg("SIP : %s : Could not allocate Libxml Context\n", fname);
    info.bulk_reg_resp_code = 0;
    return;
  }
  const rcc_optionsind_resp_t& answer = body->u.rcc_optionsind_resp;
  info.bulk_reg_resp_code = static_cast<uint32_t>(answer.response.code);
  info.unot_hook_status = answer.markers[RCC_OPTIONSIND_MARKER_HOOK_STATUS][0] ? 1 : 0;
  info.unot_shared_line = answer.markers[RCC_OPTIONSIND_MARKER_SHARED_LINE][0] ? 1 : 0;
  info.unot_presence = answer.markers[RCC_OPTIONSIND_MARKER_BLF_SPEED_DIAL][0] ? 1 : 0;
  info.bfcp_supported = answer.bfcp ? 1 : 0;
  if (SipDebugRegState) {
    buginf("TOVAK-REG: %s: %s\n", fname,
           answer.b2bconf ? "Enabling DWX B2BUA Conference Capability." : "Disabling DWX B2BUA Conference Capability.");
  }
  ccappSetDWXB2Bconf(answer.b2bconf ? TRUE : FALSE);
  free_event_data(body);
}

void bulk_reg_test(int configured, int present, int available) {
  if (configured) ccsip_set_last_line_button_configured(in_range_or_8(configured));
  if (present) ccsip_set_last_line_button_present(present);
  if (available) notify_register_update(available);
}
