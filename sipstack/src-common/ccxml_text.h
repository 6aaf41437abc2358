#pragma once
// Private to the event-body codec: how the readers walk a parsed body and pull text out of
// it, and how the writers build text that can never become markup.
//
// Reading: element names are compared with the node's local name (any prefix is ignored).
// The text of an element is the concatenated text of its direct text children; its content
// is all the text below it. Entity references are expanded while the text is gathered,
// to a bounded depth and length, so that a body can never make one text larger than
// kMaxGatheredText.

#include <libxml/tree.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "sipstack/common/zpr_string.h"

namespace ccxml {

/// No field takes more than a few kilobytes; data pass-through text counts its length in
/// 16 bits. Anything past this bound is never looked at.
constexpr size_t kMaxGatheredText = 256 * 1024;

/// Whether the node is an element with this local name.
bool name_is(const xmlNode* node, const char* name);
/// Whether the node's parent is an element with this local name.
bool parent_is(const xmlNode* node, const char* name);
/// The ancestor `generations` levels up (1 is the parent), or null.
const xmlNode* ancestor(const xmlNode* node, int generations);

/// The text of an element's direct text children; none when it has no text child.
std::optional<std::string> element_text(const xmlNode* element);
/// All text below the element (empty when there is none).
std::string element_content(const xmlNode* element);
/// The value of an attribute of this name (in any namespace, or a default the body's DTD
/// declares); none when absent.
std::optional<std::string> attribute(const xmlNode* element, const char* name);

/// Like atoi: leading white space, an optional sign and the leading digits; 0 without
/// digits. A number outside 32 bits keeps its low 32 bits.
int32_t xml_atoi(const char* text);
inline int32_t xml_atoi(const std::string& text) { return xml_atoi(text.c_str()); }

/// Copies at most N - 1 characters into the field and terminates it.
template <size_t N>
inline void copy_text(char (&field)[N], const std::string& text) {
  sstrncpy(field, text.c_str(), N);
}

/// A field's text, bounded by the field, whether or not it is terminated.
template <size_t N>
inline std::string field_text(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

/// The first element among the node and its following siblings, or null.
xmlNode* first_element(xmlNode* node);
/// The first or last element child, or null.
xmlNode* first_child_element(const xmlNode* node);
xmlNode* last_child_element(const xmlNode* node);
/// The nearest preceding sibling that is an element, or null.
xmlNode* previous_element(const xmlNode* node);

/// Visits, in document order, every element among `start`, its following siblings and all
/// their descendants. Iterative, so neither a deep nor a wide body can exhaust the task's
/// stack.
template <typename Visit>
void walk_elements(xmlNode* start, Visit&& visit) {
  if (!start) return;
  const xmlNode* stop = start->parent;
  xmlNode* node = start;
  while (node) {
    if (node->type == XML_ELEMENT_NODE) visit(node);
    if (node->type == XML_ELEMENT_NODE && node->children) {
      node = node->children;
      continue;
    }
    while (node && !node->next) {
      node = node->parent;
      if (node == stop) return;
    }
    if (node) node = node->next;
  }
}

/// Text fit for XML: characters XML 1.0 does not allow (control characters other than tab,
/// line feed and carriage return) are dropped and bytes that are not UTF-8 become U+FFFD.
std::string xml_clean(const std::string& text);
/// xml_clean, then & < > " ' as entity references: for values put into a template.
std::string xml_escape(const std::string& text);

/// A new element child holding the text (escaped when the tree is written).
xmlNode* add_text_child(xmlNode* parent, const char* name, const std::string& text);
/// A new attribute with the value (escaped when the tree is written).
void add_attribute(xmlNode* element, const char* name, const std::string& value);
/// A new document of version 1.0 with a root element of this name.
xmlDoc* new_document(const char* root_name, xmlNode** root);

/// Outcome of dump_document.
enum class dump_result { ok, no_dump, no_memory };
/// The formatted UTF-8 dump of the document without its last character (the closing line
/// feed), in a block from ccAllocXML. The document is freed in every case.
dump_result dump_document(xmlDoc* doc, char** text);

/// dump_document for the tree writers of event types 1, 2 and 4: a failure is logged with
/// the type's message (when g_DEFDebug is on) and gives null. A null document counts as a
/// dump that gave no buffer.
char* dump_event_document(xmlDoc* doc, int type);
/// The same for a remote-call-control request writer: the messages name `label` and are
/// logged under the writer's function name.
char* dump_request_document(xmlDoc* doc, const char* function, const char* label);

/// Formats a template into a new 2,047-byte block from ccAllocXML; none (logged) when the
/// block cannot be had or the text would need 2,047 characters or more.
char* format_template(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace ccxml
