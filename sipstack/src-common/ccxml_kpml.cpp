// RFC 4730 KPML request and response bodies.
//
// Read:    <kpml-request version="1.0"><stream><reverse>..</reverse></stream>
//            <pattern persist=".." interdigittimer=".." criticaldigittimer=".."
//              extradigittimer=".." long=".." longrepeat=".." nopartial=".." enterkey="..">
//              <flush>..</flush><regex tag="..">..</regex><pre>..</pre></pattern></kpml-request>
// Written: the request with version, regex and tag as elements ("version" last under the
//          root; "regex" holding "regexData", "tag" and "pre"), and
//          <kpml-response xmlns="urn:ietf:params:xml:ns:kpml-response" version code text
//            suppressed forced_flush digits tag/>

#include "sipstack/src-common/ccxml_kpml.h"

#include <string>

#include "sipstack/src-common/ccxml.h"
#include "sipstack/src-common/ccxml_mappers.h"
#include "sipstack/src-common/ccxml_text.h"

using namespace ccxml;

namespace {

constexpr const char* kResponseNamespace = "urn:ietf:params:xml:ns:kpml-response";

uint32_t timer_or(const xmlNode* pattern, const char* name, uint32_t otherwise) {
  const auto value = attribute(pattern, name);
  return value ? static_cast<uint32_t>(xml_atoi(*value)) : otherwise;
}

void read_pattern(const xmlNode* pattern, kpml_request_t* request) {
  if (const auto persist = attribute(pattern, "persist")) request->persist = persistType(persist->c_str());
  // The defaults apply at every "pattern" that omits the timer.
  request->interdigittimer = timer_or(pattern, "interdigittimer", KPML_DEFAULT_INTERDIGIT_TIMER);
  request->criticaldigittimer = timer_or(pattern, "criticaldigittimer", KPML_DEFAULT_CRITICALDIGIT_TIMER);
  request->extradigittimer = timer_or(pattern, "extradigittimer", KPML_DEFAULT_EXTRADIGIT_TIMER);
  if (const auto value = attribute(pattern, "long")) request->longhold = static_cast<int16_t>(xml_atoi(*value));
  if (const auto value = attribute(pattern, "longrepeat")) request->longrepeat = trueOrfalse(value->c_str());
  if (const auto value = attribute(pattern, "nopartial")) request->nopartial = trueOrfalse(value->c_str());
  if (const auto value = attribute(pattern, "enterkey")) copy_text(request->enterkey, *value);
}

std::string decimal(long long value) { return std::to_string(value); }

}  // namespace

void parse_kpml_request(xmlNode* root, xmlDoc*, kpml_request_t* request) {
  walk_elements(root, [request](xmlNode* node) {
    if (name_is(node, "kpml-request")) {
      if (const auto version = attribute(node, "version")) copy_text(request->version, *version);
    } else if (name_is(node, "reverse")) {
      if (const auto text = element_text(node)) copy_text(request->reverse, *text);
    } else if (name_is(node, "pattern")) {
      read_pattern(node, request);
    } else if (name_is(node, "flush")) {
      const std::string content = element_content(node);
      if (!content.empty()) request->flush = xml_atoi(content);
    } else if (name_is(node, "regex")) {
      if (const auto tag = attribute(node, "tag")) copy_text(request->regex.tag, *tag);
      if (const auto text = element_text(node)) copy_text(request->regex.regexData, *text);
    } else if (name_is(node, "pre")) {
      copy_text(request->regex.pre, element_content(node));
    }
  });
}

char* frame_kpml_request(const kpml_request_t* request) {
  xmlNode* root = nullptr;
  xmlDoc* doc = new_document("kpml-request", &root);
  if (!doc) return dump_event_document(nullptr, EVT_BODY_KPML_REQUEST);
  xmlNode* stream = xmlNewChild(root, nullptr, BAD_CAST "stream", nullptr);
  add_text_child(stream, "reverse", field_text(request->reverse));

  xmlNode* pattern = xmlNewChild(root, nullptr, BAD_CAST "pattern", nullptr);
  add_attribute(pattern, "persist", persist_word(request->persist));
  add_attribute(pattern, "interdigittimer", decimal(request->interdigittimer));
  add_attribute(pattern, "criticaldigittimer", decimal(request->criticaldigittimer));
  add_attribute(pattern, "extradigittimer", decimal(request->extradigittimer));
  add_attribute(pattern, "long", decimal(request->longhold));
  add_attribute(pattern, "longrepeat", true_false_word(request->longrepeat));
  add_attribute(pattern, "nopartial", true_false_word(request->nopartial));
  add_attribute(pattern, "enterkey", field_text(request->enterkey));
  add_text_child(pattern, "flush", decimal(request->flush));
  xmlNode* regex = xmlNewChild(pattern, nullptr, BAD_CAST "regex", nullptr);
  add_text_child(regex, "regexData", field_text(request->regex.regexData));
  add_text_child(regex, "tag", field_text(request->regex.tag));
  add_text_child(regex, "pre", field_text(request->regex.pre));

  add_text_child(root, "version", field_text(request->version));

  return dump_event_document(doc, EVT_BODY_KPML_REQUEST);
}

char* frame_kpml_response(const kpml_response_t* response) {
  xmlNode* root = nullptr;
  xmlDoc* doc = new_document("kpml-response", &root);
  if (!doc) return dump_event_document(nullptr, EVT_BODY_KPML_RESPONSE);
  xmlSetNs(root, xmlNewNs(root, BAD_CAST kResponseNamespace, nullptr));
  add_attribute(root, "version", field_text(response->version));
  add_attribute(root, "code", field_text(response->code));
  add_attribute(root, "text", field_text(response->text));
  add_attribute(root, "suppressed", true_false_word(response->suppressed));
  add_attribute(root, "forced_flush", field_text(response->forced_flush));
  add_attribute(root, "digits", field_text(response->digits));
  add_attribute(root, "tag", field_text(response->tag));

  return dump_event_document(doc, EVT_BODY_KPML_RESPONSE);
}
