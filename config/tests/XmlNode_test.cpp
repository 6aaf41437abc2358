#include "config/XmlNode.h"

#include <gtest/gtest.h>

#include "callcontrol/tests/fakes/LogCapture.h"

namespace {

using namespace nuv::ecc;

XmlDocument parse(const std::string& text) { return readXmlDocument(text, "UTF-8"); }

TEST(XmlNode, EmptyWrapperAnswersNothing) {
  XmlNode empty;
  EXPECT_TRUE(empty.isEmpty());
  EXPECT_EQ(nullptr, empty.getName());
  EXPECT_EQ(0, empty.getType());
  EXPECT_FALSE(empty.isName("device"));
  EXPECT_EQ("", empty.getString());
  EXPECT_EQ("", empty.getAttribute("a"));
  EXPECT_FALSE(empty.hasAttribute("a"));
  EXPECT_TRUE(empty.firstChild().isEmpty());
  EXPECT_EQ(nullptr, empty.firstChild().getDocument());
  EXPECT_TRUE(empty.nextSibling().isEmpty());
  EXPECT_TRUE(empty.getChildByName("x").isEmpty());
  EXPECT_EQ(0, empty.getChildCountByName("x"));
  EXPECT_EQ("", empty.dumpElementDetails());
}

TEST(XmlNode, LookupsSkipEverythingButElements) {
  XmlDocument doc = parse("<r a='1'> text <!-- c --><x>1</x><?pi?><y/><x>2</x></r>");
  ASSERT_TRUE(doc);
  XmlNode root(doc.get());
  EXPECT_TRUE(root.isName("r"));
  EXPECT_FALSE(root.isName("R"));
  EXPECT_EQ(XML_ELEMENT_NODE, root.getType());
  EXPECT_EQ("1", root.getAttribute("a"));
  EXPECT_TRUE(root.hasAttribute("a"));
  EXPECT_FALSE(root.hasAttribute("b"));
  EXPECT_EQ("", root.getAttribute(nullptr));

  XmlNode first = root.firstChild();
  EXPECT_STREQ("x", first.getName());
  EXPECT_STREQ("y", first.nextSibling().getName());
  EXPECT_EQ("2", first.getNextSiblingByName().getString());
  EXPECT_TRUE(first.getNextSiblingByName().getNextSiblingByName().isEmpty());
  EXPECT_EQ(2, root.getChildCountByName("x"));
  EXPECT_STREQ("y", root.getChildByName("y").getName());
  EXPECT_TRUE(root.getChildByName("z").isEmpty());
  EXPECT_EQ(doc.get(), root.getChildByName("z").getDocument());
  EXPECT_TRUE(root.getParent().getNode() == reinterpret_cast<xmlNodePtr>(doc.get()));
  EXPECT_STREQ("r", first.getParent().getName());
  EXPECT_STREQ("y", root.findNodeByName(root.getNode()->children, "y").getName());
  EXPECT_STREQ("x", root.findNode(root.getNode()->children).getName());
}

TEST(XmlNode, GetStringJoinsTextAroundComments) {
  XmlDocument doc = parse("<r>1<!-- c -->2</r>");
  ASSERT_TRUE(doc);
  EXPECT_EQ("12", XmlNode(doc.get()).getString());
}

TEST(XmlNode, GetStringSubstitutesInternalEntities) {
  XmlDocument doc = parse("<!DOCTYPE r [<!ENTITY e 'E'>]><r>a&e;&amp;b</r>");
  ASSERT_TRUE(doc);
  EXPECT_EQ("aE&b", XmlNode(doc.get()).getString());
}

TEST(XmlNode, HierarchySearchesOnlyTheFirstMatchOfEachPart) {
  XmlDocument doc = parse("<r><a><c/></a><a><b>found</b></a></r>");
  ASSERT_TRUE(doc);
  XmlNode root(doc.get());
  EXPECT_TRUE(root.getChildByHierarchy("a/b").isEmpty());
  EXPECT_STREQ("c", root.getChildByHierarchy("a/c").getName());
  EXPECT_TRUE(root.getChildByHierarchy("").isEmpty());
  EXPECT_TRUE(root.getChildByHierarchy("a/").isEmpty());
  EXPECT_TRUE(root.getChildByHierarchy("/a").isEmpty());
}

TEST(XmlNode, DumpSerialisesOnlyElements) {
  XmlDocument doc = parse("<r><DialRule NumDigits=\"3\">x</DialRule></r>");
  ASSERT_TRUE(doc);
  XmlNode rule = XmlNode(doc.get()).firstChild();
  EXPECT_EQ("<DialRule NumDigits=\"3\">x</DialRule>", rule.dumpElementDetails());
  EXPECT_EQ("", XmlNode(doc.get(), rule.getNode()->children).dumpElementDetails());
}

TEST(XmlNode, SubElementValueIsTrimmed) {
  XmlDocument doc = parse("<r><k> v </k><blank>\t \n</blank><none/></r>");
  ASSERT_TRUE(doc);
  XmlNode root(doc.get());
  std::string value = "old";
  EXPECT_TRUE(getValueOfSubElement(root, "k", value));
  EXPECT_EQ("v", value);
  EXPECT_TRUE(getValueOfSubElement(root, "none", value));
  EXPECT_EQ("", value);
  EXPECT_TRUE(getValueOfSubElement(root, "blank", value));
  EXPECT_EQ("\t \n", value);  // a text of blanks only is left as it is
  value = "kept";
  EXPECT_FALSE(getValueOfSubElement(root, "missing", value));
  EXPECT_FALSE(getValueOfSubElement(root, "", value));
  EXPECT_FALSE(getValueOfSubElement(root, nullptr, value));
  EXPECT_FALSE(getValueOfSubElement(XmlNode(), "k", value));
  EXPECT_EQ("kept", value);
}

TEST(XmlNode, ParseErrorsReachTheLog) {
  LogCapture log;
  EXPECT_FALSE(parse("<r><unclosed></r>"));
  bool found = false;
  for (const auto& r : log.records())
    if (r.logger == "nuv.ecc" && r.message.rfind("libXML2 msg: \"", 0) == 0 &&
        r.level == NUVLogLevel_Fatal)
      found = true;
  EXPECT_TRUE(found);
}

TEST(XmlNode, ExternalEntitiesAndDtdsAreNeverLoaded) {
  // A file the parser would read if it substituted external entities.
  XmlDocument doc = parse(
      "<!DOCTYPE r SYSTEM \"file:///etc/hostname\" [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
      "<r>&x;</r>");
  ASSERT_TRUE(doc);
  EXPECT_EQ("", XmlNode(doc.get()).getString());
}

TEST(XmlNode, EntityExpansionBombIsRefused) {
  std::string bomb = "<!DOCTYPE r [<!ENTITY a0 'aaaaaaaaaa'>";
  for (int i = 1; i <= 10; ++i)
    bomb += "<!ENTITY a" + std::to_string(i) + " '" + std::string() +
            [&] {
              std::string refs;
              for (int j = 0; j < 10; ++j) refs += "&a" + std::to_string(i - 1) + ";";
              return refs;
            }() +
            "'>";
  bomb += "]><r>&a10;</r>";
  // libxml2 stops at its amplification limit, so no reader ever expands it.
  EXPECT_FALSE(parse(bomb));
}

TEST(XmlNode, HtmlParserRecovers) {
  XmlDocument doc = readHtmlDocument("<html><body><h1>HTTP Status 401 - Bad</h1><p>x</body>");
  ASSERT_TRUE(doc);
  EXPECT_TRUE(XmlNode(doc.get()).isName("html"));
}

}  // namespace
