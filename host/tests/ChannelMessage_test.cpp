#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "host/ApiReturnCodeEnum.h"
#include "host/ChannelClientMessage.h"
#include "host/ChannelServerMessage.h"
#include "host/MessageId.h"

namespace rivez {
namespace {

std::shared_ptr<ChannelClient> fullClient() {
  auto c = std::make_shared<ChannelClient>();
  c->setId("abc");
  c->setUrl("https://page/");
  c->setHostname("page");
  c->setName("Page");
  c->setType("Chrome");
  return c;
}

std::shared_ptr<SDKClientMessage> request(const std::string& id = "12") {
  auto r = std::make_shared<SDKClientMessage>();
  r->setName("getVersion");
  r->setMessageId(id);
  return r;
}

TEST(ApiReturnCodeEnumTest, NamesOfEveryCode) {
  const char* names[] = {"eNoError", "eInvalidCallId", "eCallNotFound", "eCreateCallFailed",
                         "eNoActiveDevice", "eTftpNotConfigured", "eCallOperationFailed",
                         "eLoggedInLock", "eLogoutFailed", "ePlorixNotConfigured",
                         "eWindowAlreadyExists", "eInvalidState", "eCtiNotConfigured",
                         "eNoPhoneMode", "eNoWindowExists", "eInvalidArgument",
                         "eOperationNotSupported", "eCapabilityMissing", "eNotUserAuthorized",
                         "eSyntaxError"};
  for (int code = 0; code < 20; ++code) EXPECT_EQ(ApiReturnCodeEnum::toString(code), names[code]);
  EXPECT_EQ(ApiReturnCodeEnum::toString(20), "");
  EXPECT_EQ(ApiReturnCodeEnum::toString(-1), "");
}

TEST(ChannelServerMessageTest, RepliesNeedClientAndRequest) {
  EXPECT_FALSE(ChannelServerMessage::createSuccessReplyTo(nullptr, request()));
  EXPECT_FALSE(ChannelServerMessage::createSuccessReplyTo(fullClient(), nullptr));
  EXPECT_FALSE(ChannelServerMessage::createErrorReplyTo(nullptr, request(), 19));
}

TEST(ChannelServerMessageTest, ReplyCarriesOnlyTheClientId) {
  auto reply = ChannelServerMessage::createErrorReplyTo(fullClient(), request(), 0);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->getClient()->toString(), "id=[abc]");
  EXPECT_EQ(reply->getSDKServerMessage()->getError(), "eNoError");
  EXPECT_EQ(reply->getSDKServerMessage()->getReplyToMessageId(), "12");
  EXPECT_EQ(reply->getSDKServerMessage()->getName(), "getVersion");
  EXPECT_EQ(ChannelServerMessage::createErrorReplyTo(fullClient(), request(), 25)
                ->getSDKServerMessage()
                ->getError(),
            "");
}

TEST(ChannelServerMessageTest, EventsAddressByIdOrNobody) {
  auto none = ChannelServerMessage::createEvent(nullptr, "ev");
  EXPECT_FALSE(none->getClient());
  auto one = ChannelServerMessage::createEvent(fullClient(), "ev");
  EXPECT_EQ(one->getClient()->toString(), "id=[abc]");
  EXPECT_EQ(one->getSDKServerMessage()->getReplyToMessageId(), "");
  EXPECT_EQ(one->getSDKServerMessage()->getError(), "");
}

TEST(ChannelServerMessageTest, EveryMessageGetsItsOwnUuid) {
  auto a = ChannelServerMessage::createSuccessReplyTo(fullClient(), request());
  auto b = ChannelServerMessage::createSuccessReplyTo(fullClient(), request());
  EXPECT_NE(a->getSDKServerMessage()->getMessageId(), b->getSDKServerMessage()->getMessageId());
  EXPECT_EQ(a->getSDKServerMessage()->getReplyToMessageId(),
            b->getSDKServerMessage()->getReplyToMessageId());
  const std::regex uuid4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const std::string id = MessageId::getNext();
    EXPECT_TRUE(std::regex_match(id, uuid4)) << id;
    EXPECT_TRUE(seen.insert(id).second);
  }
}

TEST(ChannelMessageToStringTest, LogTexts) {
  auto client = std::make_shared<ChannelClient>();
  client->setId("abc");
  EXPECT_EQ(client->toString(), "id=[abc]");
  EXPECT_EQ(fullClient()->toString(),
            "id=[abc] url=[https://page/] hostname=[page] name=[Page] type=[Chrome]");

  ChannelClientMessage goodbye;
  goodbye.setClient(client);
  goodbye.setClientConnected(false);
  EXPECT_EQ(goodbye.toString(), "channelClientMessage=[client=[id=[abc]] clientConnected=0 ]");

  auto r = request();
  r->setMessageId("12");
  auto c7 = std::make_shared<ChannelClient>();
  c7->setId("7f3a");
  ChannelClientMessage message;
  message.setClient(c7);
  message.setSDKClientMessage(r);
  EXPECT_EQ(message.toString(),
            "channelClientMessage=[client=[id=[7f3a]] clientSDKMessage=[messageId=[12] "
            "name=[getVersion] content=<empty>]  ]");

  r->setContent(std::make_shared<ContentTree>());
  EXPECT_EQ(r->toString(), "messageId=[12] name=[getVersion] content=<empty>");
  r->setContent(std::make_shared<ContentTree>("secret"));
  EXPECT_EQ(r->toString(), "messageId=[12] name=[getVersion] content=<opaque>");
}

}  // namespace
}  // namespace rivez
