// Debug output of SIP messages with secrets masked, and one-line message summaries.

#include "sipstack/sipstack/ccsip_msg_print.h"

#include <cstring>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/sipstack/ccsip_ccb.h"
#include "sipstack/sipstack/ccsip_pmh.h"

// Turns SIP messages into debug output in two forms. For the full text, a message is cut into
// lines, secret values in each line are replaced by "...", and the rejoined copy is logged. For a
// summary, a few headers of the parsed message are put on one line without passing through the
// masking. Summaries are gated by g_DEFDebug, and those whose CSeq names REGISTER also need this
// flag, which starts off.
boolean dump_reg_msg = FALSE;

namespace {

bool starts_with_ci(const std::string& text, size_t at, const char* prefix) {
  size_t n = strlen(prefix);
  return text.size() >= at + n && zpr_strncasecmp(text.c_str() + at, prefix, n) == 0;
}

// Masks a quoted or token value that follows `name=` anywhere in the line.
void mask_param(std::string& line, const char* name) {
  size_t from = 0;
  size_t n = strlen(name);
  while (true) {
    size_t at = std::string::npos;
    // Adding n to i, rather than subtracting it from the size, keeps the unsigned arithmetic from
    // wrapping when the line is shorter than the name.
    for (size_t i = from; i + n <= line.size(); ++i) {
      if (zpr_strncasecmp(line.c_str() + i, name, n) == 0) {
        at = i;
        break;
      }
    }
    if (at == std::string::npos) return;
    size_t value = at + n;
    while (value < line.size() && (line[value] == ' ' || line[value] == '\t')) ++value;
    // The name without "=" is plain text, so the search moves on past it.
    if (value >= line.size() || line[value] != '=') {
      from = value;
      continue;
    }
    ++value;
    while (value < line.size() && (line[value] == ' ' || line[value] == '\t')) ++value;
    size_t end = value;
    if (end < line.size() && line[end] == '"') {
      size_t close = line.find('"', end + 1);
      // Without a closing quote everything to the end of the line is masked: response="ab becomes
      // response="...".
      line.replace(end, (close == std::string::npos ? line.size() : close + 1) - end, "\"...\"");
      // Resumes after the five characters just written, so the replacement is not scanned again;
      // the unquoted case skips three for the same reason.
      from = end + 5;
    } else {
      while (end < line.size() && line[end] != ',' && line[end] != ';' && line[end] != ' ' && line[end] != '\t' &&
             line[end] != '>' && line[end] != '/') {
        ++end;
      }
      line.replace(value, end - value, "...");
      from = value + 3;
    }
  }
}

std::string mask_line(std::string line) {
  if (starts_with_ci(line, 0, "a=crypto:")) {
    // The tag stays for reading the offer; the suite and key material go.
    return line.size() > 9 ? line.substr(0, 10) + "..." : line;
  }
  if (starts_with_ci(line, 0, "k=")) return "k=...";
  if (starts_with_ci(line, 0, "Authorization") || starts_with_ci(line, 0, "Proxy-Authorization")) {
    mask_param(line, "response");
    return line;
  }
  // KPML responses carry the dialled digits; requests carry the pattern only.
  if (line.find("digits") != std::string::npos) mask_param(line, "digits");
  return line;
}

// Returns a pointer into cseq, not a copy: "101 REGISTER" gives "REGISTER". Null or blank-free
// text gives "", so the result can be searched without a null check.
const char* method_of_cseq(const char* cseq) {
  if (!cseq) return "";
  const char* blank = strchr(cseq, ' ');
  return blank ? blank + 1 : "";
}

void dump(const char* tag, const sip_message_rec_t* message, const zpr_ip_addr_t* address, uint16_t port) {
  char dotted[MAX_IPADDR_STR_LEN] = "";
  if (address) ipaddr2dotted(dotted, address);
  if (!message || !message->mesg_line) {
    notice_msg("TOVAK-%s: %s: <%s:%-4d>: empty message\n", tag, "ccsip_dump_msg_info", dotted, port);
    return;
  }
  const char* cseq = httpish_msg_get_cached_header_val(message, CACHED_CSEQ);
  if (!cseq) cseq = httpish_msg_get_header_val(message, "CSeq", nullptr);
  if (!dump_reg_msg && zpr_strcasestr(method_of_cseq(cseq), "REGISTER")) return;
  const char* from = httpish_msg_get_cached_header_val(message, CACHED_FROM);
  if (!from) from = httpish_msg_get_header_val(message, "From", "f");
  const char* call_id = httpish_msg_get_cached_header_val(message, CACHED_CALL_ID);
  if (!call_id) call_id = httpish_msg_get_header_val(message, "Call-ID", "i");
  const char* start = message->mesg_line;
  if (strncmp(start, "SIP/2.0 ", 8) == 0) start += 8;
  // Seven blanks are overwritten by up to seven characters, so the column keeps its width.
  // "SIP/2.0 200 OK" shows "200 OK" and a blank, "REGISTER sip:..." shows "REGISTE".
  char first[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', 0};
  for (int i = 0; i < 7 && start[i]; ++i) first[i] = start[i];
  char user[64] = "";
  if (from) {
    if (char* text = sippmh_parse_user(from)) {
      sstrncpy(user, text, sizeof(user));
      // The parsed user is a heap string owned here; it is released once copied into the local
      // buffer.
      zpr_free(text);
    }
  }
  notice_msg("TOVAK-%s: %s: <%s:%-4d>:%c%c%c%c%c%c%c: %-10s :%-6s::%s\n", tag, "ccsip_dump_msg_info", dotted, port,
             first[0], first[1], first[2], first[3], first[4], first[5], first[6], user, cseq ? cseq : "",
             call_id ? call_id : "");
}

}  // namespace

std::string sip_mask_secrets(const char* text) {
  std::string out;
  if (!text) return out;
  const char* cursor = text;
  while (*cursor) {
    const char* end = cursor;
    while (*end && *end != '\r' && *end != '\n') ++end;
    out += mask_line(std::string(cursor, static_cast<size_t>(end - cursor)));
    const char* next = end;
    while (*next == '\r' || *next == '\n') ++next;
    // The run of CR and LF is copied unchanged, so the blank line before the body survives:
    // "k=abc\r\n\r\nv=0" becomes "k=...\r\n\r\nv=0".
    out.append(end, static_cast<size_t>(next - end));
    cursor = next;
  }
  return out;
}

void platform_print_sip_msg(const char* text) {
  if (!text) return;
  std::string masked = sip_mask_secrets(text);
  buginf_msg("\n");
  buginf_msg(masked.c_str());
}

void ccsip_dump_recv_msg_info(const sip_message_rec_t* message, const zpr_ip_addr_t* address, uint16_t port) {
  if (!g_DEFDebug) return;
  dump("SIP_MSG_RECV", message, address, port);
}

// The start line argument is ignored; the summary takes it from the message record.
void ccsip_dump_send_msg_info(const char*, const sip_message_rec_t* message, const zpr_ip_addr_t* address,
                              uint16_t port) {
  if (!g_DEFDebug) return;
  dump("SIP_MSG_SEND", message, address, port);
}
