// The test build of the program (KestravaSprocallScripted: the same start-up and host with the
// scripted call wrapper) carries a call as the page drives it in browser framing: originate, the
// call's events as they come, hold, resume and end, and what is left afterwards.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include "host/tests/fakes/HostProcess.h"
#include "platform/prefs/Preferences.h"

namespace rivez {
namespace {

using namespace testing;
using boost::property_tree::ptree;

const std::string kScripted = std::string(SPROCALL_BIN_DIR) + "/KestravaSprocallScripted";

// The content is raw JSON text, so a string must bring its own quotes; when empty, the request has
// no content member at all.
std::string req(const std::string& name, const std::string& id, const std::string& content = "") {
  return frame(request(name, id, content.empty() ? "" : ",\"content\":" + content));
}

struct Message {
  std::string replyTo;  // empty for an event
  std::string name;
  std::string error;
  ptree content;
};

// Keeps the messages in output order. A frame that is not JSON or lacks the envelope path throws
// and so fails the test, while absent members become empty values.
std::vector<Message> parse(const std::string& out) {
  std::vector<Message> messages;
  for (const std::string& text : unframe(out)) {
    ptree tree;
    std::istringstream in(text);
    read_json(in, tree);
    const ptree& m = tree.get_child("kestravaChannelMessage.kestravaSDKServerMessage");
    messages.push_back({m.get("replyToMessageId", ""), m.get("name", ""), m.get("error", ""),
                        m.get_child("content", ptree())});
  }
  return messages;
}

// Gives null when no reply has the id. A second reply fails the test but does not stop the search.
// The result points into the vector, which must outlive it.
const Message* replyTo(const std::vector<Message>& all, const std::string& id) {
  const Message* found = nullptr;
  for (const Message& m : all)
    if (m.replyTo == id) {
      EXPECT_EQ(found, nullptr) << "two replies to " << id;
      found = &m;
    }
  return found;
}

TEST(HostScriptedCallTest, OriginateHoldResumeAndEndReachThePageWithTheirEvents) {
  char config[] = "/tmp/sprocall-scripted-XXXXXX";
  ASSERT_TRUE(mkdtemp(config));
  // Written before the program starts, under the directory it later receives as XDG_CONFIG_HOME.
  ASSERT_TRUE(nuv::Preferences(std::string(config) + "/sprocall/preferences")
                  .setBool("AlwaysAllow_example.test", true));
  const std::string events = "\"name\": \"callstatechange\"";
  // The counts are running totals over all the output: originate brings two events, hold the
  // third, resume the fourth, and endCall the fifth and sixth. The last stage waits for a reply
  // instead, since a call that has gone brings no further event.
  const std::vector<HostStage> stages = {
      {req("originate", "orig", R"({"recipient":"1001"})"), events, 2},
      {req("getCalls", "calls-1") + req("hold", "hold", R"({"callId":1})"), events, 3},
      {req("resume", "resume", R"({"callId":1})"), events, 4},
      {req("endCall", "end", R"({"callId":1})"), events, 6},
      {req("hold", "hold-gone", R"({"callId":1})") + req("getCalls", "calls-2"),
       "\"replyToMessageId\": \"calls-2\""},
  };
  const HostRun run = runHostStages(kScripted, {kExtension}, stages,
                                    {"XDG_CONFIG_HOME=" + std::string(config)});
  EXPECT_EQ(run.status, 0) << run.err.substr(0, 4000);
  const std::vector<Message> all = parse(run.out);

  const Message* originated = replyTo(all, "orig");
  ASSERT_TRUE(originated);
  EXPECT_EQ(originated->error, "");
  EXPECT_EQ(originated->content.get("callId", -1), 1);

  struct Step {
    const char* event;
    const char* state;
  };
  // An empty state marks the event after which the call no longer exists; for it the loop checks
  // no state or number.
  const Step expected[] = {{"evCreated", "Ringout"},      {"evStateChanged", "Connected"},
                           {"evStateChanged", "Hold"},    {"evStateChanged", "Connected"},
                           {"evStateChanged", "OnHook"},  {"evDestroyed", ""}};
  std::vector<const Message*> changes;
  for (const Message& m : all)
    if (m.replyTo.empty() && m.name == "callstatechange") changes.push_back(&m);
  // Must stop the test on a mismatch, because the loop below indexes expected by the position in
  // changes.
  ASSERT_EQ(changes.size(), std::size(expected));
  for (size_t i = 0; i < changes.size(); ++i) {
    SCOPED_TRACE(i);
    const ptree& call = changes[i]->content;
    EXPECT_EQ(call.get("callId", -1), 1);
    EXPECT_EQ(call.get("callEvent", ""), expected[i].event);
    if (*expected[i].state) {
      EXPECT_EQ(call.get("exists", ""), "true");
      EXPECT_EQ(call.get("callState", ""), expected[i].state);
      EXPECT_EQ(call.get("calledPartyNumber", ""), "1001");
    } else {
      EXPECT_EQ(call.get("exists", ""), "false") << "a call that has gone";
    }
  }

  for (const char* id : {"hold", "resume", "end"}) {
    SCOPED_TRACE(id);
    const Message* reply = replyTo(all, id);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->error, "");
  }
  // getCalls was sent just ahead of hold in the same stage, so its answer must still show the one
  // call as Connected.
  const Message* during = replyTo(all, "calls-1");
  ASSERT_TRUE(during);
  ASSERT_EQ(during->content.get_child("calls").size(), 1u);
  EXPECT_EQ(during->content.get_child("calls").front().second.get("callState", ""), "Connected");
  // The same call id that worked before must be refused once evDestroyed has been reported.
  const Message* gone = replyTo(all, "hold-gone");
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->error, "eInvalidCallId");
  const Message* after = replyTo(all, "calls-2");
  ASSERT_TRUE(after);
  // The default tree lets a reply without a calls member count as an empty list; the earlier
  // lookup has no default and would throw.
  EXPECT_EQ(after->content.get_child("calls", ptree()).size(), 0u);
  // The replies are those to orig, calls-1, hold, resume, end, hold-gone and calls-2, so a stray
  // event of another name also fails here.
  EXPECT_EQ(all.size(), 6u + 7u) << "six events and seven replies, nothing else";
}

}  // namespace
}  // namespace rivez
