#pragma once
// Read-only access to libxml2 documents for every XML reader of the configuration layer.
//
// XmlNode is a plain pair (document, node) that owns nothing; lookups that find nothing give
// an empty node (same document, no node). Only element nodes are seen by the lookups: text,
// comments and the rest are skipped. Use a node on the thread that parsed its document, and
// only while the document (an XmlDocument) lives.
//
// Documents from the network are read only through readXmlDocument / readHtmlDocument: no
// network access, no external DTD, no entity substitution at parse time and libxml2's default
// size limits. Both route libxml2's error reports into the log first.

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <memory>
#include <string>

namespace nuv {
namespace ecc {

struct XmlDocumentDeleter {
  void operator()(xmlDoc* document) const;
};
/// A parsed document, freed with its owner.
typedef std::unique_ptr<xmlDoc, XmlDocumentDeleter> XmlDocument;

/// Parses `text` from memory as "noname.xml" with the given declared encoding (null: as the
/// document says). Null when libxml2 cannot build a document.
XmlDocument readXmlDocument(const std::string& text, const char* encoding);

/// Parses `text` with libxml2's HTML parser (recovering, errors and warnings off). Null when
/// no document can be built.
XmlDocument readHtmlDocument(const std::string& text);

class XmlNode {
 public:
  XmlNode() = default;
  XmlNode(xmlDocPtr document, xmlNodePtr node) : document_(document), node_(node) {}
  /// The document's root element.
  explicit XmlNode(xmlDocPtr document);

  xmlDocPtr getDocument() const { return document_; }
  xmlNodePtr getNode() const { return node_; }
  bool isEmpty() const { return node_ == nullptr; }

  /// The element name; null for an empty node.
  const char* getName() const;
  /// libxml2's node type; 0 for an empty node.
  int getType() const;
  /// True when node and name exist and the names are equal (case-sensitive).
  bool isName(const char* name) const;
  /// Text content of the node's children, entity references substituted; "" when there is no
  /// document, no node or no child.
  std::string getString() const;
  /// The attribute's value; "" when absent or when node or name is missing.
  std::string getAttribute(const char* name) const;
  bool hasAttribute(const char* name) const;

  /// First child element; without a document, an empty node without document.
  XmlNode firstChild() const;
  /// Next sibling element; without a document, an empty node without document.
  XmlNode nextSibling() const;
  /// The node's parent; empty when there is no document or no node.
  XmlNode getParent() const;
  /// First child element with that name.
  XmlNode getChildByName(const char* name) const;
  /// Next sibling element with this node's name.
  XmlNode getNextSiblingByName() const;
  /// Number of child elements with that name; 0 without document.
  int getChildCountByName(const char* name) const;
  /// "a/b/c": the first child element a, then its first child element b, then c; empty when
  /// the path is empty or any part is missing (only the first match of each part is tried).
  XmlNode getChildByHierarchy(const std::string& path) const;
  /// The first element at or after `node` in its sibling chain.
  XmlNode findNode(xmlNodePtr node) const;
  /// The first element named `name` at or after `node` in its sibling chain.
  XmlNode findNodeByName(xmlNodePtr node, const char* name) const;

  /// The element serialised without formatting; "" when the node is not an element.
  std::string dumpElementDetails() const;

  /// Sends libxml2's error reports of this thread to the log (ECC_XmlStructuredErrorFunc).
  static void redirectErrorLogging();

 private:
  xmlDocPtr document_ = nullptr;
  xmlNodePtr node_ = nullptr;
};

/// libxml2 structured error handler: logs "libXML2 msg: \"<message>\"" on "nuv.ecc" at the
/// level matching libxml2's (none: debug, warning, error, fatal), with libxml2's file and line.
#if LIBXML_VERSION >= 21200
void ECC_XmlStructuredErrorFunc(void* context, const xmlError* error);
#else
void ECC_XmlStructuredErrorFunc(void* context, xmlErrorPtr error);
#endif

/// Text of the first child element `name` of `node`, trimmed at both ends; false when the
/// name is missing or empty, the node is empty or there is no such child.
bool getValueOfSubElement(XmlNode node, const char* name, std::string& value);

}  // namespace ecc
}  // namespace nuv
