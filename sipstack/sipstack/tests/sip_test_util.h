#pragma once
// Small helpers of the SIP text layer's tests: owned messages and records, fixture files.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "sipstack/common/zpr_memory.h"
#include "sipstack/sipstack/ccsip_pmh.h"
#include "sipstack/sipstack/httpish.h"
#include "sipstack/sipstack/httpish_reader.h"

struct MessageFree {
  void operator()(sip_message_rec_t* message) const { httpish_msg_free(message); }
};
using MessagePtr = std::unique_ptr<sip_message_rec_t, MessageFree>;

/// Reads the text into a new message; `consumed` gets the bytes taken and `result` the
/// reader's result.
inline MessagePtr read_message(const std::string& text, bool stream = false, uint32_t* consumed = nullptr,
                               int* result = nullptr) {
  MessagePtr message(httpish_msg_create());
  httpish_msg_set_stream(message.get(), stream);
  uint32_t length = static_cast<uint32_t>(text.size());
  int status = httpish_msg_process_network_msg(message.get(), text.c_str(), &length);
  if (consumed) *consumed = length;
  if (result) *result = status;
  return message;
}

/// The cached value, or "(null)".
inline std::string cached(const sip_message_rec_t* message, int index) {
  const char* value = httpish_msg_get_cached_header_val(message, index);
  return value ? value : "(null)";
}

inline std::string text_or_null(const char* text) { return text ? text : "(null)"; }

/// A fixture file of the test corpus, byte for byte.
inline std::string read_fixture(const std::string& relative) {
  std::ifstream in(std::string(SPROCALL_SOURCE_DIR) + "/sipstack/sipstack/tests/corpus/" + relative, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

struct UrlFree {
  void operator()(sip_url_rec_t* url) const { sippmh_genurl_free(url); }
};
using UrlPtr = std::unique_ptr<sip_url_rec_t, UrlFree>;

/// Parses a copy of the text.
inline UrlPtr parse_url(const std::string& text) {
  std::string copy = text;
  return UrlPtr(sippmh_parse_url(&copy[0], TRUE));
}

struct LocationFree {
  void operator()(sip_location_hdr_rec_t* location) const { sippmh_free_location(location); }
};
using LocationPtr = std::unique_ptr<sip_location_hdr_rec_t, LocationFree>;

inline LocationPtr parse_from_to(const std::string& text) {
  std::string copy = text;
  return LocationPtr(sippmh_parse_from_or_to(&copy[0], TRUE));
}
