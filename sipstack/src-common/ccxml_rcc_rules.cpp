// The table-driven field reader of the remote-call-control requests.

#include "sipstack/src-common/ccxml_rcc_rules.h"

#include <cstring>
#include <optional>
#include <string>

#include "sipstack/common/strlib.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/sipstack/ccsip_unescape.h"
#include "sipstack/src-common/ccxml.h"
#include "sipstack/src-common/ccxml_rcc_line_request.h"
#include "sipstack/src-common/ccxml_text.h"

namespace ccxml {

namespace {

constexpr size_t kDialStringBuffer = 256;

void log_text(const field_rule_t& rule, const char* reader, const char* text) {
  if (rule.log && g_rccDebug) buginf(rule.log, "RCC", reader, text);
}

void log_number(const field_rule_t& rule, const char* reader, int32_t value) {
  if (rule.log && g_rccDebug) buginf(rule.log, "RCC", reader, value);
}

void store_text(char* field, size_t size, const std::string& text) { sstrncpy(field, text.c_str(), size); }

// Stores the number in the field's width and returns what was stored.
int32_t store_number(const field_rule_t& rule, char* field, int32_t value) {
  switch (rule.kind) {
    case field_kind::int16: {
      const int16_t narrow = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value)));
      memcpy(field, &narrow, sizeof narrow);
      return narrow;
    }
    case field_kind::uint8: {
      const uint8_t narrow = static_cast<uint8_t>(static_cast<uint32_t>(value));
      memcpy(field, &narrow, sizeof narrow);
      return narrow;
    }
    default:
      memcpy(field, &value, sizeof value);
      return value;
  }
}

void store_feature_data(const field_rule_t& rule, char* field, const std::string& text, const char* reader) {
  auto* request = reinterpret_cast<rcc_datapassthroughreq_t*>(field - rule.offset);
  // A later "featuredata" replaces an earlier one of the same body, whose block nobody has
  // been handed yet.
  if (request->featuredata && request->featuredata != strlib_empty()) ccFreeXML(request->featuredata);
  // The length travels in 16 bits; the block holds that many characters.
  request->featuredata_len = static_cast<uint16_t>(text.size());
  char* block = static_cast<char*>(ccAllocXML(static_cast<size_t>(request->featuredata_len) + 1));
  if (block) memcpy(block, text.data(), request->featuredata_len);
  request->featuredata = block;
  if (g_rccDebug) {
    buginf("TOVAK-%s: %s: feature_data_len=%d, featuredata = %s\n", "RCC", reader, request->featuredata_len,
           block ? block : "");
  }
}

void apply(const field_rule_t& rule, xmlNode* node, char* record, const char* reader) {
  char* field = record + rule.offset;
  std::optional<std::string> value = rule.attribute ? attribute(node, rule.attribute) : element_text(node);

  if (rule.kind == field_kind::status_text) {
    // Taken byte for byte from the body by the decoder, whatever the element holds.
    store_text(field, rule.size, offenderText);
    return;
  }
  if (!value) {
    switch (rule.missing) {
      case when_missing::keep:
        return;
      case when_missing::text:
        store_text(field, rule.size, rule.missing_text);
        log_text(rule, reader, field);
        return;
      case when_missing::value:
        log_number(rule, reader, store_number(rule, field, rule.missing_value));
        return;
    }
  }
  switch (rule.kind) {
    case field_kind::text:
      store_text(field, rule.size, *value);
      log_text(rule, reader, field);
      break;
    case field_kind::dial_string: {
      char buffer[kDialStringBuffer];
      store_text(field, rule.size, unescape_UserInfo(value->c_str(), buffer, sizeof buffer) ? buffer : *value);
      log_text(rule, reader, field);
      break;
    }
    case field_kind::feature_data:
      store_feature_data(rule, field, *value, reader);
      break;
    default: {
      const int32_t number = rule.mapper ? rule.mapper(value->c_str()) : xml_atoi(*value);
      log_number(rule, reader, store_number(rule, field, number));
      break;
    }
  }
}

}  // namespace

void run_field_rules(xmlNode* start, void* record, const field_rule_t* rules, size_t count, const char* reader) {
  char* base = static_cast<char*>(record);
  walk_elements(start, [&](xmlNode* node) {
    for (size_t i = 0; i < count; ++i) {
      const field_rule_t& rule = rules[i];
      if (!name_is(node, rule.element)) continue;
      if (rule.parent && !parent_is(node, rule.parent)) continue;
      apply(rule, node, base, reader);
    }
  });
}

}  // namespace ccxml
