// The configuration-application body.

#include "sipstack/src-common/ccxml_configapp.h"

#include <gtest/gtest.h>

#include "sipstack/src-common/tests/ccxml_test_util.h"

TEST(CcxmlConfigapp, KpmlValueFromAnyKpmlElement) {
  const struct {
    const char* name;
    std::string body;
    int16_t kpml;
  } cases[] = {
      {"server document", sample_body("server-configapp.xml"), 3},
      {"last element wins", "<device><kpml>1</kpml><x><kpml>2</kpml></x></device>", 2},
      {"empty element keeps the value", "<device><kpml>1</kpml><kpml/></device>", 1},
      {"no kpml element", "<device><other>3</other></device>", 0},
      {"other root", "<config><kpml>3</kpml></config>", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EventBody record = decode_body(CC_SUBSCRIPTIONS_CONFIGAPP_EXT, c.body);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->type, EVT_BODY_CONFIGAPP);
    EXPECT_EQ(record->u.configapp.kpml_config, c.kpml);
  }
}

TEST(CcxmlConfigapp, IsNeverEncoded) {
  EventBody record = new_body(EVT_BODY_CONFIGAPP);
  EXPECT_FALSE(encode_body(*record));
}
