// Text rules of the event-body codec: the element walk, text and content gathering (with
// entity references), attributes, numbers, and the cleaning and escaping of written values.

#include "sipstack/src-common/ccxml_text.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <memory>
#include <string>
#include <vector>

using namespace ccxml;

namespace {

struct DocDeleter {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using Doc = std::unique_ptr<xmlDoc, DocDeleter>;

Doc parse(const std::string& text) {
  return Doc(xmlReadMemory(text.data(), static_cast<int>(text.size()), "noname.xml", nullptr,
                           XML_PARSE_RECOVER | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
}

xmlNode* find(xmlNode* start, const char* name) {
  xmlNode* found = nullptr;
  walk_elements(start, [&](xmlNode* node) {
    if (!found && name_is(node, name)) found = node;
  });
  return found;
}

std::string libxml_text(xmlDoc* doc, xmlNode* element) {
  xmlChar* text = xmlNodeListGetString(doc, element->children, 1);
  std::string copy = text ? reinterpret_cast<const char*>(text) : "<none>";
  xmlFree(text);
  return copy;
}

}  // namespace

TEST(CcxmlText, WalkVisitsStartSiblingsAndDescendantsInDocumentOrder) {
  Doc doc = parse("<r><x/><a><b><c/></b><d/></a><e/></r><!-- end -->");
  std::vector<std::string> names;
  xmlNode* a = find(xmlDocGetRootElement(doc.get()), "a");
  walk_elements(a, [&](xmlNode* node) { names.push_back(reinterpret_cast<const char*>(node->name)); });
  // Starts at a: the earlier sibling x and the parent r are not visited.
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
}

TEST(CcxmlText, WalkOfAWideAndDeepBodyNeedsNoRecursion) {
  std::string body = "<r>";
  for (int i = 0; i < 200; ++i) body += "<n>";
  for (int i = 0; i < 200; ++i) body += "</n>";
  for (int i = 0; i < 100000; ++i) body += "<s/>";
  body += "</r>";
  Doc doc = parse(body);
  size_t count = 0;
  walk_elements(xmlDocGetRootElement(doc.get()), [&](xmlNode*) { ++count; });
  EXPECT_EQ(count, 1u + 200u + 100000u);
}

TEST(CcxmlText, ElementTextMatchesLibxml2OnOrdinaryBodies) {
  struct Case {
    const char* body;
    const char* element;
    const char* text;  // "<none>" when the element has no text child
  } cases[] = {
      {"<r><a>plain</a></r>", "a", "plain"},
      {"<r><a>one<b>nested</b>two</a></r>", "a", "onetwo"},
      {"<r><a><b>nested only</b></a></r>", "a", "<none>"},
      {"<r><a/></r>", "a", "<none>"},
      {"<r><a>x &amp; y &lt;z&gt; &#65;</a></r>", "a", "x & y <z> A"},
      {"<r><a><![CDATA[<raw>]]> tail</a></r>", "a", "<raw> tail"},
      {"<!DOCTYPE r [<!ENTITY who \"world\">]><r><a>hello &who;</a></r>", "a", "hello world"},
      {"<!DOCTYPE r [<!ENTITY in \"inner\"><!ENTITY out \"[&in;]\">]><r><a>&out;</a></r>", "a", "[inner]"},
      {"<r><a>\n   </a></r>", "a", "\n   "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    Doc doc = parse(c.body);
    ASSERT_TRUE(doc);
    xmlNode* element = find(xmlDocGetRootElement(doc.get()), c.element);
    ASSERT_NE(element, nullptr);
    const auto text = element_text(element);
    EXPECT_EQ(text ? *text : "<none>", c.text);
    EXPECT_EQ(libxml_text(doc.get(), element), c.text);
  }
}

TEST(CcxmlText, ContentGathersAllDescendantText) {
  Doc doc = parse("<r><a>one<b>two<c>three</c></b><![CDATA[four]]></a><z>no</z></r>");
  EXPECT_EQ(element_content(find(xmlDocGetRootElement(doc.get()), "a")), "onetwothreefour");
  Doc empty = parse("<r><a><b/></a></r>");
  EXPECT_EQ(element_content(find(xmlDocGetRootElement(empty.get()), "a")), "");
}

TEST(CcxmlText, EntityExpansionStaysBounded) {
  // Nested entities that would expand to gigabytes: the parser's own limits or ours stop it.
  std::string body = "<!DOCTYPE r [<!ENTITY a0 \"0123456789\">";
  for (int i = 1; i < 10; ++i) {
    body += "<!ENTITY a" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) body += "&a" + std::to_string(i - 1) + ";";
    body += "\">";
  }
  body += "]><r><a>&a9;</a><b x=\"&a9;\"/></r>";
  Doc doc = parse(body);
  if (!doc) return;  // libxml2 refused the document: nothing can be gathered
  xmlNode* root = xmlDocGetRootElement(doc.get());
  if (xmlNode* a = find(root, "a")) {
    const auto text = element_text(a);
    EXPECT_LE(text ? text->size() : 0u, kMaxGatheredText);
    EXPECT_LE(element_content(a).size(), kMaxGatheredText);
  }
  if (xmlNode* b = find(root, "b")) {
    const auto value = attribute(b, "x");
    EXPECT_LE(value ? value->size() : 0u, kMaxGatheredText);
  }
}

TEST(CcxmlText, LongTextIsCutAtTheGatheringBound) {
  const std::string big(kMaxGatheredText + 1000, 'x');
  Doc doc = parse("<r><a>" + big + "</a><b v=\"" + big + "\"/></r>");
  xmlNode* root = xmlDocGetRootElement(doc.get());
  EXPECT_EQ(element_text(find(root, "a")).value_or("").size(), kMaxGatheredText);
  EXPECT_EQ(element_content(find(root, "a")).size(), kMaxGatheredText);
  EXPECT_EQ(attribute(find(root, "b"), "v").value_or("").size(), kMaxGatheredText);
}

TEST(CcxmlText, AttributesByLocalNameWithEntitiesAndDtdDefaults) {
  Doc doc = parse(
      "<!DOCTYPE r [<!ATTLIST a mode CDATA \"silent\"><!ENTITY e \"ent\">]>"
      "<r xmlns:p=\"urn:p\"><a p:usage=\"hook status\" v=\"x&amp;&e;\"/></r>");
  xmlNode* a = find(xmlDocGetRootElement(doc.get()), "a");
  EXPECT_EQ(attribute(a, "usage").value_or("<none>"), "hook status");
  EXPECT_EQ(attribute(a, "v").value_or("<none>"), "x&ent");
  EXPECT_EQ(attribute(a, "mode").value_or("<none>"), "silent");
  EXPECT_FALSE(attribute(a, "absent"));
}

TEST(CcxmlText, NumbersReadLikeAtoi) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {
      {"42", 42},        {"  -17x", -17},   {"+8", 8},      {"", 0},          {"abc", 0},
      {"12ab34", 12},    {"2147483647", 2147483647},        {"4294967297", 1},
      {"99999999999999999999999", -1},   {"\t\n 5", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(xml_atoi(c.text), c.value);
  }
  EXPECT_EQ(xml_atoi(static_cast<const char*>(nullptr)), 0);
}

TEST(CcxmlText, SiblingHelpersSkipText) {
  Doc doc = parse("<r>\n <a><x/> <y/>\n</a>\n <b/>\n</r>");
  xmlNode* root = xmlDocGetRootElement(doc.get());
  xmlNode* a = find(root, "a");
  xmlNode* b = find(root, "b");
  EXPECT_EQ(previous_element(b), a);
  EXPECT_EQ(previous_element(a), nullptr);
  EXPECT_TRUE(name_is(first_child_element(a), "x"));
  EXPECT_TRUE(name_is(last_child_element(a), "y"));
  EXPECT_EQ(first_child_element(b), nullptr);
  EXPECT_TRUE(name_is(ancestor(find(root, "x"), 2), "r"));
  EXPECT_EQ(ancestor(root, 3), nullptr);
}

TEST(CcxmlText, EscapeTurnsMarkupIntoEntityReferences) {
  EXPECT_EQ(xml_escape("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e&apos;f");
  EXPECT_EQ(xml_escape("plain sip:4101@192.0.2.1"), "plain sip:4101@192.0.2.1");
}

TEST(CcxmlText, CleanDropsWhatXmlCannotCarry) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"tab\tlf\ncr\r", "tab\tlf\ncr\r"},
      {std::string("nul\0x", 5), "nulx"},
      {"bell\x07", "bell"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},                      // é
      {"\xF0\x9F\x93\x9E", "\xF0\x9F\x93\x9E"},            // U+1F4DE
      {"bad\xFF", "bad\xEF\xBF\xBD"},                      // not UTF-8
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},            // overlong
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"\xEF\xBF\xBE", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // U+FFFE
      {"cut\xE2\x82", "cut\xEF\xBF\xBD\xEF\xBF\xBD"},       // truncated sequence
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(xml_clean(c.in), c.out);
  }
}
