// Via: parsing one value (or the first of a combined value) and adding "received" to the top
// Via of a received request.
//
//   Via: SIP / 2.0 / UDP host[:port] *( ";" via-params ) [ "," next-via ]

#include <cstdio>

#include "sipstack/common/zpr_ipaddr.h"
#include "sipstack/sipstack/ccsip_host.h"
#include "sipstack/sipstack/ccsip_pmh_private.h"

using namespace pmh;

namespace {

sip_via_hdr_rec_t* via_fail(sip_via_hdr_rec_t* via, const char* debug_line) {
  if (debug_line && SipDebugMessage) buginf(debug_line, "sippmh_parse_via");
  sippmh_free_via(via);
  return nullptr;
}

// One via-param (already cut at its ";" or ","). False on a repeated parameter.
bool read_via_param(sip_via_hdr_rec_t* via, char* parameter) {
  char* name = skip_blanks(parameter);
  if (*name == '\0') {
    // An empty parameter (";;" or ";,") is malformed: such a Via is refused.
    if (SipDebugMessage) buginf("%s: Empty parameter in Via\n", "sippmh_parse_via");
    return false;
  }
  if (name_is(name, "hidden")) {
    via->flags |= SIP_VIA_FLAG_HIDDEN;
    return true;
  }
  char** field = nullptr;
  size_t length = 0;
  if (name_is(name, "ttl")) field = &via->ttl, length = 3;
  else if (name_is(name, "maddr")) field = &via->maddr, length = 5;
  else if (name_is(name, "received")) field = &via->recd_host, length = 8;
  else if (name_is(name, "branch")) field = &via->branch_param, length = 6;
  if (!field) return true;  // rport and the rest are not interpreted
  if (*field) {
    if (SipDebugMessage) buginf("%s: Duplicate params in Via\n", "sippmh_parse_via");
    return false;
  }
  char* value = skip_blanks(name + length);
  if (*value == '=') value = skip_blanks(value + 1);
  else value += strlen(value);
  trim_right(value);
  *field = value;
  return true;
}

}  // namespace

sip_via_hdr_rec_t* sippmh_parse_via(const char* text) {
  if (!text) {
    parse_errno = PARSE_ERR_NULL_PTR;
    return nullptr;
  }
  const char* start = skip_blanks(text);
  if (!starts_with_ci(start, "SIP")) {
    report(PARSE_ERR_SYNTAX, "sippmh_parse_via", start);
    return nullptr;
  }
  start = skip_blanks(start + 3);
  if (*start != '/') {
    report(PARSE_ERR_SYNTAX, "sippmh_parse_via", start);
    return nullptr;
  }
  start = skip_blanks(start + 1);
  auto* via = static_cast<sip_via_hdr_rec_t*>(zpr_calloc(1, sizeof(sip_via_hdr_rec_t)));
  char* copy = via ? copy_text(start) : nullptr;
  if (!copy) {
    zpr_free(via);
    parse_errno = PARSE_ERR_NO_MEMORY;
    return nullptr;
  }
  via->msg_start = copy;
  char* p = copy;
  if (strncmp(p, "2.0", 3) != 0) {
    report(PARSE_ERR_SYNTAX, "sippmh_parse_via", p);
    return via_fail(via, nullptr);
  }
  p = skip_blanks(p + 3);
  if (*p != '/') {
    report(PARSE_ERR_SYNTAX, "sippmh_parse_via", p);
    return via_fail(via, nullptr);
  }
  p = skip_blanks(p + 1);
  if (!(starts_with_ci(p, "UDP") || starts_with_ci(p, "TCP") || starts_with_ci(p, "TLS")) ||
      (p[3] != '\0' && !is_blank(p[3]))) {
    report(PARSE_ERR_SYNTAX, "sippmh_parse_via", p);
    return via_fail(via, nullptr);
  }
  via->transport = p;
  char* after_transport = p + 3;
  p = skip_blanks(after_transport);
  *after_transport = '\0';
  if (*p == '\0') {
    report(PARSE_ERR_UNEXPECTED_EOS, "sippmh_parse_via");
    return via_fail(via, nullptr);
  }

  char* host = p;
  char* host_end;
  if (*p == '[') {
    char* close = strchr(p, ']');
    if (!close) return via_fail(via, "\n%s: Invalid host in Via");
    host = p + 1;
    host_end = close;
    via->bracketed_host = 1;
    p = close + 1;
  } else {
    p += strcspn(p, ":;, \t");
    host_end = p;
  }
  p = skip_blanks(p);
  char next = *p;
  *host_end = '\0';
  via->host = host;

  const char* port_text = "5060";
  if (next == ':') {
    char* digits = skip_blanks(p + 1);
    char* end = digits;
    while (is_digit(*end)) ++end;
    p = skip_blanks(end);
    next = *p;
    if (end == digits || (next != '\0' && next != ';' && next != ',')) {
      return via_fail(via, "\n%s: Invalid port number in Via");
    }
    *end = '\0';
    port_text = digits;
  }
  while (next == ';') {
    char* parameter = p + 1;
    size_t length = strcspn(parameter, ";,");
    next = parameter[length];
    parameter[length] = '\0';
    p = parameter + length;
    if (!read_via_param(via, parameter)) return via_fail(via, nullptr);
  }
  if (next == ',') {
    via->more_via = skip_white(p + 1);
  } else if (next != '\0') {
    report(PARSE_ERR_SYNTAX, "sippmh_parse_via", p);
    return via_fail(via, nullptr);
  }

  trim_right(via->host);
  trim_ipv6_host(via->host);
  if (!sipSPI_validate_ip_addr_name(via->host)) return via_fail(via, "\n%s: Invalid host in Via");
  unsigned long port = 0;
  for (const char* d = port_text; *d; ++d) {
    port = port * 10 + static_cast<unsigned long>(*d - '0');
    if (port > 65535) break;
  }
  if (port == 0 || port > 65535) return via_fail(via, "\n%s: Invalid port number in Via");
  via->remote_port = static_cast<uint16_t>(port);
  parse_errno = PARSE_ERR_NONE;
  return via;
}

void sippmh_free_via(sip_via_hdr_rec_t* via) {
  if (!via) return;
  zpr_free(via->msg_start);
  zpr_free(via);
}

void sippmh_process_via_header(sip_message_rec_t* message, const zpr_ip_addr_t* source) {
  if (!message || !source || !httpish_msg_is_request(message, "SIP/", 4)) return;
  httpish_cache_entry_t& entry = message->hdr_cache[CACHED_VIA];
  sip_via_hdr_rec_t* via = sippmh_parse_via(entry.line ? entry.value : nullptr);
  if (!via) {
    // A request whose top Via cannot be read cannot be answered: it is dropped.
    message->is_complete = 0;
    return;
  }
  char text[48] = "";
  ipaddr2dotted(text, source);
  // An IPv6 source is written in brackets; a Via host and a received value are not.
  char* address = text;
  if (*address == '[') {
    ++address;
    address[strcspn(address, "]")] = '\0';
  }
  if (strcmp(via->host, address) != 0 && !via->recd_host) {
    size_t value_offset = static_cast<size_t>(entry.value - entry.line);
    const char* comma = strchr(entry.value, ',');
    size_t head = comma ? static_cast<size_t>(comma - entry.line) : strlen(entry.line);
    const char* tail = comma ? comma : "";
    size_t length = head + strlen(";received=") + strlen(address) + strlen(tail);
    char* line = static_cast<char*>(zpr_malloc(length + 1));
    if (line) {
      snprintf(line, length + 1, "%.*s;received=%s%s", static_cast<int>(head), entry.line, address, tail);
      zpr_free(entry.line);
      entry.line = line;
      entry.value = line + value_offset;
    }
  }
  sippmh_free_via(via);
}
