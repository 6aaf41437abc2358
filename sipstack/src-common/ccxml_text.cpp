// Text rules of the event-body codec: walking, gathering text, cleaning and escaping,
// building and dumping trees.

#include "sipstack/src-common/ccxml_text.h"

#include <libxml/entities.h>
#include <libxml/xmlmemory.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/src-common/ccxml.h"

namespace ccxml {

namespace {

// Entity references inside entity replacement text are followed this deep at most.
constexpr int kMaxEntityDepth = 8;
constexpr size_t kTemplateBlock = 2047;

const char* as_text(const xmlChar* text) { return reinterpret_cast<const char*>(text); }

struct gathered_t {
  std::string text;
  bool present = false;  // a text node (or an entity that gave text) was met
};

void append(gathered_t& out, const xmlChar* content) {
  if (!content) return;
  out.present = true;
  const size_t room = kMaxGatheredText - out.text.size();
  const size_t length = strnlen(as_text(content), room);
  out.text.append(as_text(content), length);
}

void gather_list(const xmlNode* list, gathered_t& out, bool deep, int depth);

// The text a single node carries itself.
void gather_node(const xmlNode* node, gathered_t& out, bool deep, int depth) {
  switch (node->type) {
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
      append(out, node->content);
      break;
    case XML_ENTITY_REF_NODE:
      if (depth < kMaxEntityDepth && node->doc) {
        xmlEntity* entity = xmlGetDocEntity(node->doc, node->name);
        if (entity) gather_list(entity->children, out, deep, depth + 1);
      }
      break;
    default:
      break;
  }
}

// Text of a list of siblings; with `deep`, also of their descendants, in document order.
void gather_list(const xmlNode* list, gathered_t& out, bool deep, int depth) {
  for (const xmlNode* sibling = list; sibling && out.text.size() < kMaxGatheredText; sibling = sibling->next) {
    gather_node(sibling, out, deep, depth);
    if (!deep || sibling->type != XML_ELEMENT_NODE) continue;
    const xmlNode* node = sibling->children;
    while (node && node != sibling && out.text.size() < kMaxGatheredText) {
      gather_node(node, out, deep, depth);
      if (node->type == XML_ELEMENT_NODE && node->children) {
        node = node->children;
        continue;
      }
      while (node != sibling && !node->next) node = node->parent;
      if (node != sibling) node = node->next;
    }
  }
}

}  // namespace

bool name_is(const xmlNode* node, const char* name) {
  return node && node->type == XML_ELEMENT_NODE && node->name && strcmp(as_text(node->name), name) == 0;
}

bool parent_is(const xmlNode* node, const char* name) { return node && name_is(node->parent, name); }

const xmlNode* ancestor(const xmlNode* node, int generations) {
  for (int i = 0; i < generations && node; ++i) node = node->parent;
  return node;
}

std::optional<std::string> element_text(const xmlNode* element) {
  if (!element) return std::nullopt;
  gathered_t out;
  gather_list(element->children, out, false, 0);
  if (!out.present) return std::nullopt;
  return std::move(out.text);
}

std::string element_content(const xmlNode* element) {
  if (!element) return std::string();
  gathered_t out;
  gather_list(element->children, out, true, 0);
  return std::move(out.text);
}

std::optional<std::string> attribute(const xmlNode* element, const char* name) {
  if (!element || element->type != XML_ELEMENT_NODE) return std::nullopt;
  xmlAttr* attr = xmlHasProp(element, BAD_CAST name);
  if (!attr) return std::nullopt;
  if (attr->type == XML_ATTRIBUTE_DECL) {
    // A default value declared by the body's own DTD.
    const xmlChar* value = reinterpret_cast<xmlAttribute*>(attr)->defaultValue;
    if (!value) return std::nullopt;
    return std::string(as_text(value), strnlen(as_text(value), kMaxGatheredText));
  }
  gathered_t out;
  gather_list(attr->children, out, false, 0);
  return std::move(out.text);
}

int32_t xml_atoi(const char* text) {
  if (!text) return 0;
  const int saved = errno;
  const long value = strtol(text, nullptr, 10);  // saturates instead of overflowing
  errno = saved;
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long>(value)));
}

xmlNode* first_element(xmlNode* node) {
  while (node && node->type != XML_ELEMENT_NODE) node = node->next;
  return node;
}

xmlNode* first_child_element(const xmlNode* node) { return node ? first_element(node->children) : nullptr; }

xmlNode* last_child_element(const xmlNode* node) {
  if (!node) return nullptr;
  xmlNode* child = node->last;
  while (child && child->type != XML_ELEMENT_NODE) child = child->prev;
  return child;
}

xmlNode* previous_element(const xmlNode* node) {
  if (!node) return nullptr;
  xmlNode* sibling = node->prev;
  while (sibling && sibling->type != XML_ELEMENT_NODE) sibling = sibling->prev;
  return sibling;
}

std::string xml_clean(const std::string& text) {
  static const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD
  std::string out;
  out.reserve(text.size());
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      if (c >= 0x20 || c == '\t' || c == '\n' || c == '\r') out += static_cast<char>(c);
      ++i;
      continue;
    }
    // A UTF-8 sequence (RFC 3629): no overlong forms, no surrogates, at most U+10FFFF.
    size_t length = 0;
    uint32_t code = 0;
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
      code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      code = c & 0x07;
    }
    bool valid = length > 0 && i + length <= n;
    for (size_t k = 1; valid && k < length; ++k) {
      valid = (p[i + k] & 0xC0) == 0x80;
      code = (code << 6) | (p[i + k] & 0x3F);
    }
    if (valid) {
      valid = !(length == 3 && code < 0x800) && !(length == 4 && (code < 0x10000 || code > 0x10FFFF)) &&
              !(code >= 0xD800 && code <= 0xDFFF) && code != 0xFFFE && code != 0xFFFF;
    }
    if (valid) {
      out.append(text, i, length);
      i += length;
    } else {
      out += kReplacement;
      ++i;
    }
  }
  return out;
}

std::string xml_escape(const std::string& text) {
  const std::string clean = xml_clean(text);
  std::string out;
  out.reserve(clean.size());
  for (char c : clean) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c; break;
    }
  }
  return out;
}

xmlNode* add_text_child(xmlNode* parent, const char* name, const std::string& text) {
  const std::string clean = xml_clean(text);
  // An empty field is written as an empty element.
  return xmlNewTextChild(parent, nullptr, BAD_CAST name, clean.empty() ? nullptr : BAD_CAST clean.c_str());
}

void add_attribute(xmlNode* element, const char* name, const std::string& value) {
  xmlNewProp(element, BAD_CAST name, BAD_CAST xml_clean(value).c_str());
}

xmlDoc* new_document(const char* root_name, xmlNode** root) {
  xmlDoc* doc = xmlNewDoc(BAD_CAST "1.0");
  if (!doc) return nullptr;
  *root = xmlNewDocNode(doc, nullptr, BAD_CAST root_name, nullptr);
  if (!*root) {
    xmlFreeDoc(doc);
    return nullptr;
  }
  xmlDocSetRootElement(doc, *root);
  return doc;
}

dump_result dump_document(xmlDoc* doc, char** text) {
  *text = nullptr;
  xmlChar* dump = nullptr;
  int size = 0;
  xmlDocDumpFormatMemoryEnc(doc, &dump, &size, "UTF-8", 1);
  xmlFreeDoc(doc);
  if (!dump || size < 1) {
    if (dump) xmlFree(dump);
    return dump_result::no_dump;
  }
  // The dump ends with a line feed that the body does not carry.
  char* block = static_cast<char*>(ccAllocXML(static_cast<size_t>(size)));
  if (!block) {
    xmlFree(dump);
    return dump_result::no_memory;
  }
  memcpy(block, dump, static_cast<size_t>(size) - 1);
  block[size - 1] = '\0';
  xmlFree(dump);
  *text = block;
  return dump_result::ok;
}

char* dump_event_document(xmlDoc* doc, int type) {
  char* text = nullptr;
  const dump_result result = doc ? dump_document(doc, &text) : dump_result::no_dump;
  if (result == dump_result::ok) return text;
  if (g_DEFDebug) {
    if (result == dump_result::no_memory) {
      notice_msg("TOVAK-%s: %s: ccxmlEncodeEventData: ccAllocXML failed to allocate memory. Event type = %d\n",
                 "SIP_REG", "ccxmlEncodeEventData", type);
    } else if (type == EVT_BODY_KPML_REQUEST) {
      notice_msg("TOVAK-%s: %s: ccxmlEncodeEventData: Libxml2 failed to allocate memory. Event Type = %d\n",
                 "SIP_REG", "ccxmlEncodeEventData", type);
    } else {
      notice_msg("TOVAK-%s: %s: ccxmlEncodeEventData: Libxml2 failed to allocate memory.Event Type = %d\n",
                 "SIP_REG", "ccxmlEncodeEventData", type);
    }
  }
  return nullptr;
}

char* dump_request_document(xmlDoc* doc, const char* function, const char* label) {
  char* text = nullptr;
  const dump_result result = doc ? dump_document(doc, &text) : dump_result::no_dump;
  if (result == dump_result::ok) return text;
  if (g_DEFDebug) {
    notice_msg(result == dump_result::no_memory ? "TOVAK-%s: %s: %s: ccAllocXML failed to allocate memory \n"
                                                : "TOVAK-%s: %s: %s: Libxml2 failed to allocate memory \n",
               "SIP_REG", function, label);
  }
  return nullptr;
}

char* format_template(const char* format, ...) {
  char* block = static_cast<char*>(ccAllocXML(kTemplateBlock));
  if (!block) {
    err_msg("TOVAK-MEM: %s: Error: malloc failed\n", "ccxmlEncodeEventData");
    return nullptr;
  }
  va_list args;
  va_start(args, format);
  const int length = vsnprintf(block, kTemplateBlock, format, args);
  va_end(args);
  if (length < 0 || static_cast<size_t>(length) >= kTemplateBlock) {
    ccFreeXML(block);
    err_msg("SIP : %s : : failed to frame the xml: buffer len insufficient\n", "ccxmlEncodeEventData");
    return nullptr;
  }
  return block;
}

}  // namespace ccxml
