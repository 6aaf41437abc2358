// INFO packages (RFC 6086): the registry of packages the device handles and the answer to
// every in-dialog INFO. Two packages are built in, both carrying conference-info bodies.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/strlib.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/gsm/lsm.h"
#include "sipstack/sipstack/ccsip_core.h"
#include "sipstack/sipstack/ccsip_response_senders.h"
#include "sipstack/src-common/ui_notify.h"

namespace {

constexpr int kMaxSlots = 32;

struct Handler {
  ccsip_info_package_handler_t fn;
  int package;
  int content_type;
};

struct Registry {
  bool initialised = false;
  char* packages[kMaxSlots] = {};
  char* content_types[kMaxSlots] = {};
  std::vector<Handler> handlers;
} g_registry;

// A value matches a slot when it begins with the slot's whole text (case-insensitive).
int find_slot(char* const* slots, const char* value) {
  if (!value) return -1;
  for (int i = 0; i < kMaxSlots; ++i) {
    if (slots[i] && strncasecmp(value, slots[i], strlen(slots[i])) == 0) return i;
  }
  return -1;
}

int take_slot(char** slots, const char* value, bool* created) {
  *created = false;
  int found = find_slot(slots, value);
  if (found >= 0) return found;
  for (int i = 0; i < kMaxSlots; ++i) {
    if (!slots[i]) {
      slots[i] = zpr_strdup(value);
      if (!slots[i]) {
        err_msg("%s: failed to duplicate info_package string\n", "ccsip_register_info_package_handler");
        return -1;
      }
      *created = true;
      return i;
    }
  }
  err_msg("%s: maximum reached\n", "ccsip_register_info_package_handler");
  return -1;
}

void conf_info_package_handler(int line, uint16_t call_id, const char* package, const char* content_type,
                               const char* body) {
  if (SipDebugMessage) {
    buginf("TOVAK-%s: %s: info_package: %s content_type: %s\n", "SIP_INFO", "conf_info_package_handler", package,
           content_type);
  }
  ui_info_received(line, lsm_get_ui_id(call_id), package, content_type, body);
}

bool answer(sip_ccb_rec_t* ccb, sip_message_rec_t* request, int code, const char* reason) {
  if (!sipSPISendErrorResponse(request, static_cast<uint16_t>(code), reason, 0, nullptr, ccb)) {
    err_msg("TOVAK-SPI_SEND_ERR: %s: Error: sipSPISendErrorResponse(%d) failed.\n", "ccsip_handle_info_package", code);
    return false;
  }
  return code == 200;
}

}  // namespace

int ccsip_info_package_handler_init() {
  if (g_registry.initialised) {
    if (SipDebugTask) buginf("%s: Info Package handler already initialized\n", "ccsip_info_package_handler_init");
    return 0;
  }
  g_registry.initialised = true;
  ccsip_register_info_package_handler("conference", "application/conference-info+xml", conf_info_package_handler);
  ccsip_register_info_package_handler("x-kestrava-conference", "application/conference-info+xml",
                                      conf_info_package_handler);
  return 0;
}

void ccsip_info_package_handler_shutdown() {
  for (int i = 0; i < kMaxSlots; ++i) {
    zpr_free(g_registry.packages[i]);
    zpr_free(g_registry.content_types[i]);
    g_registry.packages[i] = nullptr;
    g_registry.content_types[i] = nullptr;
  }
  g_registry.handlers.clear();
  g_registry.initialised = false;
}

int ccsip_register_info_package_handler(const char* package, const char* content_type,
                                        ccsip_info_package_handler_t handler) {
  static const char fname[] = "ccsip_register_info_package_handler";
  if (!g_registry.initialised) {
    if (SipDebugTask) buginf("%s: Info Package handler was not initialized\n", fname);
    return -1;
  }
  if (!package || !content_type || !handler) {
    err_msg("%s: invalid parameter\n", fname);
    return -1;
  }
  bool new_package = false;
  bool new_type = false;
  int p = take_slot(g_registry.packages, package, &new_package);
  if (p < 0) return -1;
  int c = take_slot(g_registry.content_types, content_type, &new_type);
  auto undo = [&]() {
    if (new_package) {
      zpr_free(g_registry.packages[p]);
      g_registry.packages[p] = nullptr;
    }
    if (new_type && c >= 0) {
      zpr_free(g_registry.content_types[c]);
      g_registry.content_types[c] = nullptr;
    }
  };
  if (c < 0) {
    undo();
    return -1;
  }
  for (const Handler& existing : g_registry.handlers) {
    if (existing.package == p && existing.content_type == c) {
      err_msg("%s: Info Package handler already registered\n", fname);
      undo();
      return -1;
    }
  }
  g_registry.handlers.push_back({handler, p, c});
  return 0;
}

int ccsip_deregister_info_package_handler(const char* package, const char* content_type,
                                          ccsip_info_package_handler_t handler) {
  static const char fname[] = "ccsip_deregister_info_package_handler";
  if (!g_registry.initialised) {
    if (SipDebugTask) buginf("%s: Info Package handler was not initialized\n", "ccsip_register_info_package_handler");
    return -1;
  }
  int p = find_slot(g_registry.packages, package);
  if (p < 0) {
    err_msg("%s: handler was not registered (%s)\n", fname, package ? package : "(null)");
    return -1;
  }
  int c = find_slot(g_registry.content_types, content_type);
  if (c < 0) {
    err_msg("%s: handler was not registered (%s)\n", fname, content_type ? content_type : "(null)");
    return -1;
  }
  auto record = std::find_if(g_registry.handlers.begin(), g_registry.handlers.end(),
                             [&](const Handler& h) { return h.package == p && h.content_type == c; });
  if (record == g_registry.handlers.end() || record->fn != handler) {
    err_msg("%s: handler was not registered (%p)\n", fname, reinterpret_cast<void*>(handler));
    return -1;
  }
  g_registry.handlers.erase(record);
  auto in_use = [](int Handler::*slot, int index) {
    return std::any_of(g_registry.handlers.begin(), g_registry.handlers.end(),
                       [&](const Handler& h) { return h.*slot == index; });
  };
  if (!in_use(&Handler::package, p)) {
    zpr_free(g_registry.packages[p]);
    g_registry.packages[p] = nullptr;
  }
  if (!in_use(&Handler::content_type, c)) {
    zpr_free(g_registry.content_types[c]);
    g_registry.content_types[c] = nullptr;
  }
  return 0;
}

int ccsip_handle_info_package(sip_ccb_rec_t* ccb, sip_message_rec_t* request) {
  static const char fname[] = "ccsip_handle_info_package";
  const sip_msg_body_part_t* body = request->num_body_parts > 0 ? &request->body_parts[0] : nullptr;
  const char* type = body ? body->content_type_text : nullptr;
  if (type && strncasecmp(type, "application/media_control+xml", 29) == 0) {
    // A picture fast-update request: the body's value is not looked at.
    sip_cc_feature(ccb->gsm_id, ccb->dn_line, CC_FEATURE_FAST_PIC_UPD, nullptr);
    return answer(ccb, request, 200, "OK") ? 0 : -1;
  }
  const char* package = httpish_msg_get_header_val(request, "Info-Package", nullptr);
  if (package) {
    if (!body || !body->data) return answer(ccb, request, 489, "Bad Event") ? 0 : -1;
    if (request->num_body_parts > 1 && SipDebugMessage) {
      buginf("TOVAK-%s: %s: Multipart Info Package (only the first part is processed)\n", "SIP_INFO", fname);
    }
    int p = find_slot(g_registry.packages, package);
    if (p < 0) {
      answer(ccb, request, 489, "Bad Event");
      return -1;
    }
    int c = find_slot(g_registry.content_types, type);
    for (const Handler& handler : g_registry.handlers) {
      if (c >= 0 && handler.package == p && handler.content_type == c) {
        handler.fn(ccb->dn_line, ccb->gsm_id, g_registry.packages[p], g_registry.content_types[c], body->data);
        return answer(ccb, request, 200, "OK") ? 0 : -1;
      }
    }
    answer(ccb, request, 415, "Unsupported Media Type");
    return -1;
  }
  if (SipDebugMessage) buginf("TOVAK-%s: %s: Missing Info-Package header\n", "SIP_INFO", fname);
  if (!body || !body->data) return answer(ccb, request, 200, "OK") ? 0 : -1;
  if (find_slot(g_registry.content_types, type) >= 0) return answer(ccb, request, 200, "OK") ? 0 : -1;
  answer(ccb, request, 415, "Unsupported Media Type");
  return -1;
}

const char* ccsip_registered_info_package(int index) {
  return index >= 0 && index < kMaxSlots ? g_registry.packages[index] : nullptr;
}

void update_recv_info_list(const char* name, string_t* list) {
  if (!name || !list || !*list) {
    err_msg("%s: invalid parameter\n", "update_recv_info_list");
    return;
  }
  int slot = find_slot(g_registry.packages, name);
  if (slot < 0) return;  // a package we do not handle is not announced
  std::string text = *list;
  if (!text.empty()) text += ", ";
  text += g_registry.packages[slot];
  *list = STRLIB_UPDATE(*list, text.c_str());
}

int ccsip_parse_send_info_header(const sip_message_rec_t* message, string_t* list) {
  if (!message) return 0;
  const char* values[kMaxSlots] = {};
  uint16_t count = httpish_msg_get_num_particular_headers(message, "Send-Info", nullptr, values, kMaxSlots);
  if (count > kMaxSlots) count = kMaxSlots;
  for (uint16_t i = 0; i < count; ++i) {
    if (!values[i]) continue;
    char* copy = zpr_strdup(values[i]);
    if (!copy) return 0;
    char* item = copy;
    for (;;) {
      char* comma = strchr(item, ',');
      if (comma) *comma = '\0';
      update_recv_info_list(item, list);
      if (!comma) break;
      item = comma + 1;
      while (*item == ' ' || *item == '\t' || *item == '\n') ++item;
    }
    zpr_free(copy);
  }
  return count;
}
