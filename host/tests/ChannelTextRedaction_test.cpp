/*
 * Checks which channel texts are replaced by a fixed placeholder before they are logged and which
 * are copied unchanged.
 */
#include "host/ChannelTextRedaction.h"

#include <gtest/gtest.h>

namespace rivez {
namespace {

TEST(ChannelTextRedactionTest, PasswordCarryingTextsAreHidden) {
  struct Case {
    std::string text;
    std::string logged;
  } cases[] = {
      {R"({"name":"encryptOrvexPassword","content":{"password":"x"}})",
       "<encryptOrvexPassword PACKET NOT SHOWN>"},
      {R"({"name":"authenticate","content":{"password":"x"}})", "<authenticate PACKET NOT SHOWN>"},
      {R"({"name":"AUTHENTICATE"})", "<authenticate PACKET NOT SHOWN>"},
      {R"({"name":"auth\u0065nticate"})", "<authenticate PACKET NOT SHOWN>"},
      {R"({"p\u0061ssword":"x"})", "<authenticate PACKET NOT SHOWN>"},
      {R"({"name":"auth\u0065nticate")", "<escaped PACKET NOT SHOWN>"},
      {R"({"name":"getVersion"})", R"({"name":"getVersion"})"},
      {R"({"name":"caf\u00e9"})", R"({"name":"caf\u00e9"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ChannelTextRedaction::logCopy(c.text), c.logged);
    // A text counts as secret exactly when its log copy differs: the getVersion and caf rows give
    // false, while the row that lacks its closing brace gives true because an escape in it cannot
    // be resolved.
    EXPECT_EQ(ChannelTextRedaction::isSecret(c.text), c.logged != c.text);
  }
}

}  // namespace
}  // namespace rivez
