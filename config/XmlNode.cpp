#include "config/XmlNode.h"

#include <libxml/parser.h>

#include <climits>
#include <cstring>

#include "config/ConfigLog.h"
#include "config/StringUtil.h"

namespace nuv {
namespace ecc {

namespace {

// Options for every document from outside: no network, no external DTD, no entity
// substitution, default limits (no XML_PARSE_HUGE).
const int kXmlOptions = XML_PARSE_NONET;
const int kHtmlOptions =
    HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET;

std::string takeXmlString(xmlChar* text) {
  if (text == nullptr) return std::string();
  std::string out(reinterpret_cast<const char*>(text));
  xmlFree(text);
  return out;
}

bool isElement(xmlNodePtr node) { return node != nullptr && node->type == XML_ELEMENT_NODE; }

bool hasName(xmlNodePtr node, const char* name) {
  return node->name != nullptr && name != nullptr &&
         std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

}  // namespace

void XmlDocumentDeleter::operator()(xmlDoc* document) const { xmlFreeDoc(document); }

XmlDocument readXmlDocument(const std::string& text, const char* encoding) {
  if (text.size() > static_cast<size_t>(INT_MAX)) return XmlDocument();
  XmlNode::redirectErrorLogging();
  return XmlDocument(xmlReadMemory(text.data(), static_cast<int>(text.size()), "noname.xml",
                                   encoding, kXmlOptions));
}

XmlDocument readHtmlDocument(const std::string& text) {
  if (text.size() > static_cast<size_t>(INT_MAX)) return XmlDocument();
  XmlNode::redirectErrorLogging();
  // htmlReadMemory rather than htmlReadDoc: the text may hold zero bytes.
  return XmlDocument(
      htmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, kHtmlOptions));
}

XmlNode::XmlNode(xmlDocPtr document)
    : document_(document), node_(document ? xmlDocGetRootElement(document) : nullptr) {}

const char* XmlNode::getName() const {
  return node_ ? reinterpret_cast<const char*>(node_->name) : nullptr;
}

int XmlNode::getType() const { return node_ ? static_cast<int>(node_->type) : 0; }

bool XmlNode::isName(const char* name) const { return node_ != nullptr && hasName(node_, name); }

std::string XmlNode::getString() const {
  if (document_ == nullptr || node_ == nullptr || node_->children == nullptr) return std::string();
  return takeXmlString(xmlNodeListGetString(document_, node_->children, 1));
}

std::string XmlNode::getAttribute(const char* name) const {
  if (node_ == nullptr || name == nullptr) return std::string();
  return takeXmlString(xmlGetProp(node_, reinterpret_cast<const xmlChar*>(name)));
}

bool XmlNode::hasAttribute(const char* name) const {
  return node_ != nullptr && name != nullptr &&
         xmlHasProp(node_, reinterpret_cast<const xmlChar*>(name)) != nullptr;
}

XmlNode XmlNode::firstChild() const {
  if (document_ == nullptr) return XmlNode();
  return node_ ? findNode(node_->children) : XmlNode(document_, nullptr);
}

XmlNode XmlNode::nextSibling() const {
  if (document_ == nullptr) return XmlNode();
  return node_ ? findNode(node_->next) : XmlNode(document_, nullptr);
}

XmlNode XmlNode::getParent() const {
  if (document_ == nullptr || node_ == nullptr) return XmlNode(document_, nullptr);
  return XmlNode(document_, node_->parent);
}

XmlNode XmlNode::getChildByName(const char* name) const {
  if (node_ == nullptr) return XmlNode(document_, nullptr);
  return findNodeByName(node_->children, name);
}

XmlNode XmlNode::getNextSiblingByName() const {
  if (node_ == nullptr) return XmlNode(document_, nullptr);
  return findNodeByName(node_->next, getName());
}

int XmlNode::getChildCountByName(const char* name) const {
  if (document_ == nullptr || node_ == nullptr) return 0;
  int count = 0;
  for (xmlNodePtr child = node_->children; child != nullptr; child = child->next)
    if (isElement(child) && hasName(child, name)) ++count;
  return count;
}

XmlNode XmlNode::getChildByHierarchy(const std::string& path) const {
  if (path.empty()) return XmlNode(document_, nullptr);
  XmlNode current = *this;
  size_t start = 0;
  while (true) {
    const size_t slash = path.find('/', start);
    const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos
                                                                           : slash - start);
    current = current.getChildByName(part.c_str());
    if (current.isEmpty() || slash == std::string::npos) return current;
    start = slash + 1;
  }
}

XmlNode XmlNode::findNode(xmlNodePtr node) const {
  while (node != nullptr && !isElement(node)) node = node->next;
  return XmlNode(document_, node);
}

XmlNode XmlNode::findNodeByName(xmlNodePtr node, const char* name) const {
  for (; node != nullptr; node = node->next)
    if (isElement(node) && hasName(node, name)) return XmlNode(document_, node);
  return XmlNode(document_, nullptr);
}

std::string XmlNode::dumpElementDetails() const {
  if (!isElement(node_)) return std::string();
  xmlBufferPtr buffer = xmlBufferCreate();
  if (buffer == nullptr) return std::string();
  std::string out;
  if (xmlNodeDump(buffer, document_, node_, 1, 0) >= 0)
    out.assign(reinterpret_cast<const char*>(xmlBufferContent(buffer)),
               static_cast<size_t>(xmlBufferLength(buffer)));
  xmlBufferFree(buffer);
  return out;
}

void XmlNode::redirectErrorLogging() { xmlSetStructuredErrorFunc(nullptr, ECC_XmlStructuredErrorFunc); }

#if LIBXML_VERSION >= 21200
void ECC_XmlStructuredErrorFunc(void*, const xmlError* error) {
#else
void ECC_XmlStructuredErrorFunc(void*, xmlErrorPtr error) {
#endif
  if (error == nullptr || error->message == nullptr) return;
  std::string message = error->message;
  trim_left_and_right(message);
  int level;
  switch (error->level) {
    case XML_ERR_NONE: level = NUVLogLevel_Debug; break;
    case XML_ERR_WARNING: level = NUVLogLevel_Warning; break;
    case XML_ERR_ERROR: level = NUVLogLevel_Error; break;
    case XML_ERR_FATAL: level = NUVLogLevel_Fatal; break;
    default: level = NUVLogLevel_Error; break;
  }
  NUVLoggerHandle logger = configLogger();
  if (!NUVLog_isEnabled(logger, level)) return;
  NUVLog(logger, level, error->file ? error->file : "", error->line, "ECC_XmlStructuredErrorFunc",
         "libXML2 msg: \"" + message + "\"");
}

bool getValueOfSubElement(XmlNode node, const char* name, std::string& value) {
  if (name == nullptr || *name == '\0' || node.isEmpty()) return false;
  XmlNode child = node.getChildByName(name);
  if (child.isEmpty()) return false;
  value = child.getString();
  trim_left(value);
  trim_right(value);
  return true;
}

}  // namespace ecc
}  // namespace nuv
