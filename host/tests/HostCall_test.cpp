// The first whole call, driven only through the built KestravaSprocall's pipe as a page drives
// it: the page logs in, connects as a softphone (the line registers with kamailio, digest
// authentication), and the device calls baresip, holds, resumes, sends digits and hangs up;
// then baresip calls the device, the page answers and baresip hangs up; SIPp calls it and names
// another party during the call. The call out is also checked on the wire (tshark: directions,
// packets, one RTP timeline through the hold) and in both sides' recordings. One kamailio and
// one baresip serve every case; each case runs the program once, in browser framing for
// baresip's call in and in newline framing for the others. A second rig, a secure cluster,
// serves the encrypted call: TLS signalling and SRTP media with baresip requiring it.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include "host/tests/fakes/CallRig.h"
#include "host/tests/fakes/HostProcess.h"
#include "host/tests/fakes/RigTest.h"
#include "platform/testsupport/PeerProcess.h"
#include "sipstack/testsupport/sip_peer_support.h"
#include "softphonewrapper/tests/peers/CallEvidence.h"

namespace rivez {
namespace {

using namespace testing;
using boost::property_tree::ptree;
using peers::PacketCapture;
using callcheck::fileWith;
using callcheck::samplesAt8k;
using callcheck::toneCheck;

/// A call talks until 2.5 s of sound went each way: 125 packets of 20 ms, more than the checks
/// count, and the recordings hold what the tone checks read.
constexpr size_t kTalkPackets = 125;
constexpr double kTalkSeconds = 2.5;
/// How long a call may take to talk so much (a bound for a loaded machine, not a protocol timer).
constexpr std::chrono::milliseconds kTalkBound{40000};
/// How far the device's RTP timestamps may stray from the times its packets are on the wire: a
/// packet late on a loaded machine.
constexpr double kTimelineSlack = 0.5;

/// One RTP packet the device sent, as tshark decoded it on the wire.
struct SentRtp {
  double at = 0;  // capture time, seconds since the epoch
  std::string ssrc;
  uint32_t timestamp = 0;
  std::string eventId;  // empty for speech and comfort noise; the RFC 4733 event else
};

std::vector<SentRtp> sentRtp(PacketCapture& capture, const std::string& device) {
  std::vector<SentRtp> sent;
  for (const std::string& line : capture.fields("rtp && rtp.setup && ip.dst != " + device,
                                                {"frame.time_epoch", "rtp.ssrc", "rtp.timestamp", "rtpevent.event_id"})) {
    std::vector<std::string> f;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) f.push_back(field);
    if (f.size() < 3) continue;
    SentRtp p;
    p.at = std::stod(f[0]);
    p.ssrc = f[1];
    p.timestamp = static_cast<uint32_t>(std::stoul(f[2]));
    if (f.size() > 3) p.eventId = f[3];
    sent.push_back(p);
  }
  return sent;
}

/// How far `to` lies ahead of `from` on the 32-bit RTP timestamp circle, in seconds at 8 kHz
/// (negative: behind).
double secondsAhead(uint32_t from, uint32_t to) { return static_cast<int32_t>(to - from) / 8000.0; }

std::string describe(const SentRtp& p) {
  std::ostringstream out;
  out << std::fixed << std::setprecision(3) << p.at << " ssrc " << p.ssrc << " ts " << p.timestamp;
  if (!p.eventId.empty()) out << " event " << p.eventId;
  return out.str();
}

/// Where the device's RTP timeline breaks: at each change of sender (a send chain built anew,
/// as after a hold), the timestamps must run on by the time between the two packets on the
/// wire, and every telephone event must lie ahead of the speech sent before it by the time
/// between them, and behind the speech after it. `slack` bounds how far the wire's times may
/// stray from the timeline (a packet late on a loaded machine). Empty when the timeline holds;
/// else the places it broke, and `changes` counts the changes of sender seen.
std::string timelineBreaks(const std::vector<SentRtp>& sent, double slack, int& changes) {
  std::ostringstream broken;
  changes = 0;
  const SentRtp* lastSpeech = nullptr;
  std::vector<const SentRtp*> events;  // the first packet of each event, with the speech before
  std::vector<const SentRtp*> speechBefore;
  for (const SentRtp& p : sent) {
    if (!p.eventId.empty()) {
      const SentRtp* prev = events.empty() ? nullptr : events.back();
      if (!prev || prev->timestamp != p.timestamp || prev->eventId != p.eventId) {
        events.push_back(&p);
        speechBefore.push_back(lastSpeech);
      }
      continue;
    }
    if (lastSpeech && lastSpeech->ssrc != p.ssrc) {
      ++changes;
      const double ahead = secondsAhead(lastSpeech->timestamp, p.timestamp), elapsed = p.at - lastSpeech->at;
      if (ahead <= 0 || std::abs(ahead - elapsed) > slack)
        broken << "from " << describe(*lastSpeech) << " to " << describe(p) << ": the timestamps moved " << ahead
               << " s in " << elapsed << " s\n";
    }
    lastSpeech = &p;
  }
  for (size_t i = 0; i < events.size(); ++i) {
    const SentRtp* before = speechBefore[i];
    const SentRtp* after = nullptr;
    for (const SentRtp* p = events[i] + 1; p < sent.data() + sent.size() && !after; ++p)
      if (p->eventId.empty()) after = p;
    if (!before || !after) {
      broken << "no speech around " << describe(*events[i]) << "\n";
      continue;
    }
    const double ahead = secondsAhead(before->timestamp, events[i]->timestamp), elapsed = events[i]->at - before->at;
    if (ahead <= 0 || std::abs(ahead - elapsed) > slack || secondsAhead(events[i]->timestamp, after->timestamp) <= 0)
      broken << describe(*events[i]) << " strays from " << describe(*before) << " (" << ahead << " s ahead in "
             << elapsed << " s) or is not behind " << describe(*after) << "\n";
  }
  return broken.str();
}

using HostCallTest = RigTest<CallRig::Security::kPlain>;
using HostEncryptedCallTest = RigTest<CallRig::Security::kEncrypted>;

TEST_F(HostCallTest, ThePageConnectsAsASoftphoneAndTheLineRegistersWithDigest) {
  std::vector<HostStage> stages = loginAndConnect(Framing::kNewline);
  std::string registered;
  HostStage look("");
  look.makeInput = [&](const std::string&) {
    registered = rig_->kamailio().ul_dump();
    return std::string();
  };
  stages.push_back(std::move(look));
  const HostRun result = run(Framing::kNewline, std::move(stages));
  EXPECT_EQ(result.status, 0);
  expectRegisteredFirst(result);
  EXPECT_NE(result.out.find("\"content\": \"eAuthenticated\""), std::string::npos) << result.out;
  EXPECT_EQ(errorOfReply(messagesOf(Framing::kNewline, result.out), "connect"), "") << result.out;
  // kamailio challenged the line's REGISTER and took the answer: the line was in its table
  // while the page was connected.
  EXPECT_NE(registered.find("AoR: 4001"), std::string::npos) << registered;
}

// The audio is checked on the wire and in the recordings: the program's test microphone sends
// its 800 Hz tone, baresip its 1 kHz one; each side's recording of what it received holds the
// other's tone. The call talks until the capture holds 2.5 s of sound each way before the hold,
// and after the resume until baresip's sound is back; the hold lasts 1 s, the window in which
// baresip stays silent; the call ends once the last digit's end went out. On the wire the
// device's RTP timestamps go on across the resume by the time held, and the digits sit on them.
TEST_F(HostCallTest, ThePageCallsBaresipHoldsResumesSendsDigitsAndHangsUp) {
  const Framing framing = Framing::kNewline;
  siptest::BaresipPeer& far = rig_->baresip();
  const std::pair<size_t, size_t> before = farCallsSoFar();
  const size_t established = before.first, closed = before.second;
  const size_t inDialog = rig_->kamailio().in_dialog_lines().size();
  peers::TempDir ours;
  PacketCapture capture;
  const std::string why = startCapture(capture, ours.path());
  if (!why.empty()) GTEST_SKIP() << why;

  std::vector<HostStage> stages = loginAndConnect(framing);
  // A request on the call the page heard of, after `pauseMs` and once `ready` holds, noting
  // when it went out.
  auto callRequest = [&](const std::string& name, const std::string& id, const std::string& extra, int pauseMs,
                         double* sentAt, std::function<void()> ready = {}) {
    HostStage stage("");
    stage.makeInput = [=](const std::string& out) {
      std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
      if (ready) ready();
      if (sentAt) *sentAt = now();
      return inFraming(framing, pageRequest(name, id, R"({"callId":)" + firstCallId(out) + extra + "}"));
    };
    return stage;
  };
  double holdAt = 0, resumeAt = 0;
  const unsigned short sip = rig_->kamailio().port();
  const std::string device = rig_->address();
  const std::string sound = "rtp && rtp.setup && !rtpevent && ip.dst ";
  stages.push_back({inFraming(framing, pageRequest("originate", "orig", std::string(R"({"recipient":")") +
                                                                           kFarNumber + "\"}")),
                    stateText("Connected")});
  stages.push_back(callRequest("hold", "hold", "", 0, nullptr, [&] {
    capture.waitForPackets({{sound + "!= " + device, kTalkPackets}, {sound + "== " + device, kTalkPackets}},
                           kTalkBound);
  }));
  stages.back().waitFor = stateText("Hold");
  stages.push_back(callRequest("resume", "resume", "", 1000, &resumeAt));
  stages.back().until = reachedAfter("Connected", "Hold");
  // The hold counts from when the page heard it, which the resume stage notes first.
  stages.back().makeInput = [inner = stages.back().makeInput, &holdAt](const std::string& out) {
    holdAt = now();
    return inner(out);
  };
  // baresip sends again once resumed: more than ten packets half a second after.
  auto soundBack = [&] {
    capture.waitForPackets(sound + "== " + device + " && frame.time_epoch > " + std::to_string(resumeAt + 0.5), 11,
                           kTalkBound);
  };
  for (const char* digit : {"1", "2", "3", "#"}) {
    std::function<void()> ready;
    if (*digit == '1') ready = soundBack;
    stages.push_back(callRequest("sendDTMF", std::string("dtmf-") + digit, std::string(R"(,"digit":")") + digit + "\"",
                                 0, nullptr, ready));
    stages.back().waitFor = std::string("\"replyToMessageId\": \"dtmf-") + digit + "\"";
  }
  // The digits' events take a while to leave after the requests are answered: the last one's
  // end (# is event 11) closes them.
  stages.push_back(callRequest("endCall", "end", "", 0, nullptr, [&] {
    capture.waitForPackets("rtpevent && rtpevent.end_of_event == 1 && rtpevent.event_id == 11 && ip.dst != " + device,
                           1, kTalkBound);
  }));
  stages.back().waitFor = kDestroyed;

  const HostRun result = run(framing, std::move(stages), ours.path());
  capture.stop();
  EXPECT_EQ(result.status, 0);
  expectRegisteredFirst(result);
  const std::vector<ptree> messages = messagesOf(framing, result.out);
  for (const char* id : {"orig", "hold", "resume", "dtmf-1", "dtmf-2", "dtmf-3", "dtmf-#", "end"})
    EXPECT_EQ(errorOfReply(messages, id), "") << id << "\n" << result.out;
  // The reply to originate carries the id the call had when it was made: -1 while the call's
  // first event is still on its way (the rule), the call's own id once that event was handled
  // (a busy machine). Never another.
  std::string callId;
  for (const ptree& m : messages)
    if (callId.empty() && m.get("replyToMessageId", "").empty() && m.get("name", "") == "callstatechange")
      callId = m.get("content.callId", "");
  for (const ptree& m : messages) {
    if (m.get("replyToMessageId", "") == "orig") {
      const std::string replied = m.get("content.callId", "");
      EXPECT_TRUE(replied == "-1" || replied == callId) << replied << " (the call is " << callId << ")\n" << result.out;
    }
  }
  EXPECT_EQ(callIdContractBroken(messages), "") << result.out;
  const std::vector<std::string> history = callHistory(messages);
  EXPECT_TRUE(inOrder(history, {"evStateChanged(Ringout)", "evCallStarted(Connected)", "evStateChanged(Hold)",
                                 "evStateChanged(Connected)", "evStateChanged(OnHook)", "evDestroyed(OnHook)"}))
      << ::testing::PrintToString(history);
  EXPECT_EQ(std::count(history.begin(), history.end(), "evCallStarted(Connected)"), 1)
      << ::testing::PrintToString(history);
  // The page sees a call out, to baresip, from the line, while it rings and once connected.
  for (const char* state : {"Ringout", "Connected"})
    EXPECT_EQ(shownIn(messages, state, {"callType", "calledPartyNumber", "callingPartyNumber"}),
              std::string("callType=Outgoing calledPartyNumber=") + kFarNumber + " callingPartyNumber=" + kLineNumber)
        << state;

  EXPECT_EQ(far.count("CALL_ESTABLISHED"), established + 1) << far.transcript();
  EXPECT_TRUE(waitUntil([&] { return far.count("CALL_CLOSED") == closed + 1; }, 20000))
      << far.transcript();
  // The hold and the resume are re-INVITEs, the end a BYE, all from the device in the dialog.
  std::string fromUs;
  const std::vector<std::string> lines = rig_->kamailio().in_dialog_lines();
  for (size_t i = inDialog; i < lines.size(); ++i)
    if (lines[i].find(" from " + rig_->address()) != std::string::npos) fromUs += lines[i] + "\n";
  EXPECT_EQ(countOf(fromUs, "IN-DIALOG INVITE "), 2u) << fromUs;
  EXPECT_EQ(countOf(fromUs, "IN-DIALOG BYE "), 1u) << fromUs;

  // Our INVITEs' directions: the call, the hold (send-only or inactive), the resume.
  const std::vector<std::string> offers =
      capture.fields("sip.Method == \"INVITE\" && sdp && udp.dstport == " + std::to_string(sip) +
                         " && udp.srcport != " + std::to_string(sip), {"sdp.media_attr"});
  EXPECT_EQ(offers.size(), 3u) << ::testing::PrintToString(offers);
  if (offers.size() == 3u) {
    EXPECT_TRUE(offers[1].find("sendonly") != std::string::npos || offers[1].find("inactive") != std::string::npos)
        << offers[1];
    EXPECT_EQ(offers[2].find("sendonly"), std::string::npos) << offers[2];
    EXPECT_EQ(offers[2].find("inactive"), std::string::npos) << offers[2];
  }

  // RTP both ways on the ports the SDP bodies negotiated (tshark follows them from the SIP).
  size_t sent = 0, received = 0, receivedInHold = 0, receivedAfterResume = 0;
  // baresip sends from the device's address too (the route to it is local): the destination
  // tells the directions apart.
  for (const std::string& line :
       capture.fields("rtp && rtp.setup && !rtpevent", {"ip.dst", "frame.time_epoch"})) {
    std::istringstream in(line);
    std::string destination;
    double at = 0;
    in >> destination >> at;
    if (destination != device) {
      ++sent;
    } else {
      ++received;
      receivedInHold += at > holdAt + 0.3 && at < resumeAt;
      receivedAfterResume += at > resumeAt + 0.5;
    }
  }
  EXPECT_GT(sent, 100u);
  EXPECT_GT(received, 100u);
  EXPECT_EQ(receivedInHold, 0u) << "baresip kept sending while held";
  EXPECT_GT(receivedAfterResume, 10u) << "baresip did not send again after the resume";
  // The digits as RFC 4733 events: 1, 2, 3 and # (11), each ending.
  std::vector<std::string> events;
  for (const std::string& line :
       capture.fields("rtpevent && rtpevent.end_of_event == 1 && ip.dst != " + device, {"rtpevent.event_id"}))
    if (events.empty() || events.back() != line) events.push_back(line);
  EXPECT_EQ(events, (std::vector<std::string>{"1", "2", "3", "11"}));
  // One RTP timeline through the call: the send chain the resume built goes on from where the
  // call's timestamps stood by the time held, and the digits sit on it between the speech.
  const std::vector<SentRtp> ourRtp = sentRtp(capture, device);
  int senders = 0;
  EXPECT_EQ(timelineBreaks(ourRtp, kTimelineSlack, senders), "");
  EXPECT_GE(senders, 1) << "the resume sent with the SSRC of before";
  EXPECT_EQ(capture.error(), "");

  // Each side heard the other's tone, with no gap once the call had run for a second.
  const std::string baresipHeard = fileWith(rig_->dumpDir(), "-dec.wav");
  EXPECT_EQ(toneCheck(samplesAt8k(baresipHeard), 800, kFarToneHz, 1.2), "") << baresipHeard;
  const std::string weHeard = fileWith(ours.path(), "-received.wav");
  EXPECT_EQ(toneCheck(samplesAt8k(weHeard), kFarToneHz, 800, 1.2), "") << weHeard << " " << result.logDir;
}

TEST_F(HostCallTest, BaresipCallsThePageWhichAnswersAndBaresipHangsUp) {
  const Framing framing = Framing::kBrowser;
  siptest::BaresipPeer& far = rig_->baresip();
  const std::pair<size_t, size_t> before = farCallsSoFar();
  const size_t established = before.first, closed = before.second;

  peers::TempDir ours;
  std::vector<HostStage> stages = loginAndConnect(framing);
  HostStage dial("", stateText("Ringin"));
  dial.makeInput = [&](const std::string&) {
    EXPECT_TRUE(far.command("dial", "sip:4001@" + rig_->address() + ":" + std::to_string(rig_->kamailio().port())));
    return std::string();
  };
  stages.push_back(std::move(dial));
  HostStage answer("", stateText("Connected"));
  answer.makeInput = [&](const std::string& out) {
    return inFraming(framing, pageRequest("answer", "answer", R"({"callId":)" + firstCallId(out) + "}"));
  };
  stages.push_back(std::move(answer));
  HostStage hangUp("", kDestroyed);
  hangUp.makeInput = [&](const std::string&) {
    EXPECT_TRUE(waitUntil([&] { return far.count("CALL_ESTABLISHED") == established + 1; }, 20000))
        << far.transcript();
    // The call talks until the engine recorded what the checks read of baresip's sound.
    EXPECT_TRUE(callcheck::waitForRecording(ours.path(), "-received.wav", kTalkSeconds, kTalkBound.count()))
        << callcheck::listing(ours.path());
    EXPECT_TRUE(far.command("hangup"));
    return std::string();
  };
  stages.push_back(std::move(hangUp));

  const HostRun result = run(framing, std::move(stages), ours.path());
  EXPECT_EQ(result.status, 0);
  expectRegisteredFirst(result);
  const std::vector<ptree> messages = messagesOf(framing, result.out);
  EXPECT_EQ(errorOfReply(messages, "answer"), "") << result.out;
  EXPECT_EQ(callIdContractBroken(messages), "") << result.out;
  const std::vector<std::string> history = callHistory(messages);
  EXPECT_TRUE(inOrder(history, {"evCreated(Ringin)", "evCallStarted(Connected)", "evStateChanged(OnHook)",
                                 "evDestroyed(OnHook)"}))
      << ::testing::PrintToString(history);
  // The page sees a call in, from baresip by its number and name, to the line, while it rings
  // and once connected.
  for (const char* state : {"Ringin", "Connected"})
    EXPECT_EQ(shownIn(messages, state, {"callType", "callingPartyNumber", "callingPartyName", "calledPartyNumber"}),
              std::string("callType=Incoming callingPartyNumber=") + kFarNumber + " callingPartyName=" + kFarName +
                  " calledPartyNumber=" + kLineNumber)
        << state;
  EXPECT_TRUE(waitUntil([&] { return far.count("CALL_CLOSED") == closed + 1; }, 20000))
      << far.transcript();
  const std::string baresipHeard = fileWith(rig_->dumpDir(), "-dec.wav");
  EXPECT_EQ(toneCheck(samplesAt8k(baresipHeard), 800, kFarToneHz, 0.8), "") << baresipHeard;
  const std::string weHeard = fileWith(ours.path(), "-received.wav");
  EXPECT_EQ(toneCheck(samplesAt8k(weHeard), kFarToneHz, 800, 0.8), "") << weHeard << " " << result.logDir;
}

// The call-state events the page heard, in order, that show this calling party.
std::vector<ptree> eventsNaming(const std::vector<ptree>& messages, const std::string& number,
                                const std::string& name) {
  std::vector<ptree> found;
  for (const ptree& m : messages)
    if (m.get("replyToMessageId", "").empty() && m.get("name", "") == "callstatechange" &&
        m.get("content.callingPartyNumber", "") == number && m.get("content.callingPartyName", "") == name)
      found.push_back(m.get_child("content"));
  return found;
}

// SIPp calls the line through kamailio as 3001 "Sipp Caller" (From, Remote-Party-ID and
// P-Asserted-Identity); the page hears it ring and answers; SIPp then names another party,
// 3999 "New Party", in a re-INVITE or an UPDATE, which the device answers 200 OK. The page hears
// the connected call with the new party's number and name. The page ends the call once it has.
TEST_F(HostCallTest, APartyNamedAnewDuringTheCallReachesThePage) {
  if (peers::findProgram("sipp").empty()) GTEST_SKIP() << "sipp is not installed (scripts/install-deps installs it)";
  struct Case {
    const char* how;
    const char* scenario;
  } const cases[] = {
      {"re-INVITE", "uac_party_change_reinvite.xml"},
      {"UPDATE", "uac_party_change_update.xml"},
  };
  const Framing framing = Framing::kNewline;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    const std::string base = siptest::log_dir() + "/sipp-host-party-change-" + c.scenario;
    const std::string trace = base + "-messages.log";
    std::remove(trace.c_str());
    peers::ChildProcess sipp;
    std::vector<HostStage> stages = loginAndConnect(framing);
    HostStage call("", stateText("Ringin"));
    call.makeInput = [&](const std::string&) {
      EXPECT_TRUE(sipp.start({peers::findProgram("sipp"), "-sf",
                              std::string(SPROCALL_SOURCE_DIR) + "/host/tests/peers/" + c.scenario,
                              rig_->address() + ":" + std::to_string(rig_->kamailio().port()), "-i", "127.0.0.1",
                              "-p", std::to_string(peers::freeSipPort()), "-mp", std::to_string(peers::freeUdpPort()),
                              "-m", "1", "-nostdin", "-timeout", "60s", "-trace_msg", "-message_file", trace,
                              "-trace_err", "-error_file", base + "-errors.log"},
                             base + ".log"));
      return std::string();
    };
    stages.push_back(std::move(call));
    HostStage answer("", stateText("Connected"));
    answer.makeInput = [&](const std::string& out) {
      return inFraming(framing, pageRequest("answer", "answer", R"({"callId":)" + firstCallId(out) + "}"));
    };
    stages.push_back(std::move(answer));
    // The page waits until it hears the new party, as a page that shows who it talks to.
    HostStage renamed("");
    renamed.until = [](const std::string& out) {
      return out.find(R"("callingPartyNumber": "3999")") != std::string::npos;
    };
    stages.push_back(std::move(renamed));
    HostStage end("", kDestroyed);
    end.makeInput = [&](const std::string& out) {
      return inFraming(framing, pageRequest("endCall", "end", R"({"callId":)" + firstCallId(out) + "}"));
    };
    stages.push_back(std::move(end));

    const HostRun result = run(framing, std::move(stages));
    EXPECT_EQ(result.status, 0);
    const std::vector<ptree> messages = messagesOf(framing, result.out);
    for (const char* id : {"answer", "end"}) EXPECT_EQ(errorOfReply(messages, id), "") << id << "\n" << result.out;
    EXPECT_EQ(shownIn(messages, "Ringin", {"callType", "callingPartyNumber", "callingPartyName", "calledPartyNumber"}),
              std::string("callType=Incoming callingPartyNumber=3001 callingPartyName=Sipp Caller calledPartyNumber=") +
                  kLineNumber);
    // The new party is shown on the same call, still connected, before the call ends.
    const std::vector<ptree> renamedEvents = eventsNaming(messages, "3999", "New Party");
    EXPECT_FALSE(renamedEvents.empty()) << "see " << trace << " and " << result.logDir << "\n"
                                        << ::testing::PrintToString(callHistory(messages));
    if (!renamedEvents.empty()) {
      const ptree& shown = renamedEvents.front();
      EXPECT_EQ(shown.get("callEvent", ""), "evInfoChanged");
      EXPECT_EQ(shown.get("callState", ""), "Connected");
      EXPECT_EQ(shown.get("callType", ""), "Incoming");
      EXPECT_EQ(shown.get("callId", ""), firstCallId(result.out));
      EXPECT_TRUE(inOrder(callHistory(messages), {"evCreated(Ringin)", "evCallStarted(Connected)",
                                                  "evInfoChanged(Connected)", "evDestroyed(OnHook)"}))
          << ::testing::PrintToString(callHistory(messages));
    }
    // SIPp saw its request answered 200 OK and the device's BYE.
    int status = -1;
    EXPECT_TRUE(waitUntil([&] { return (status = siptest::exit_status(sipp.pid())) != -1; }, 10000)) << trace;
    EXPECT_EQ(status, 0) << "see " << trace << " and " << base << "-errors.log";
  }
}

// The encrypted mode end to end: the program fetches its configuration on the secure road
// (the trust list the cluster publishes, the device's enrolled certificate), registers over TLS
// and calls baresip, which requires SRTP. kamailio relays the call to baresip over UDP, so
// offer and answer are on the wire there: both RTP/SAVP with the 32-bit-tag suite; the packets
// carry 4-byte tags and their payloads are not PCMU; each side's recording holds the other's
// tone, so our engine encrypted and decrypted with the keys the call negotiated. The call talks
// until the capture holds 2.5 s of sound each way.
TEST_F(HostEncryptedCallTest, ThePageCallsBaresipOverTlsWithSrtpAndEachSideHearsTheOther) {
  const Framing framing = Framing::kNewline;
  siptest::BaresipPeer& far = rig_->baresip();
  const std::pair<size_t, size_t> before = farCallsSoFar();
  const size_t established = before.first, closed = before.second;
  peers::TempDir ours;
  PacketCapture capture;
  const std::string why = startCapture(capture, ours.path());
  if (!why.empty()) GTEST_SKIP() << why;

  std::vector<HostStage> stages = loginAndConnect(framing);
  std::string registered;
  stages.push_back({inFraming(framing, pageRequest("originate", "orig", std::string(R"({"recipient":")") +
                                                                           kFarNumber + "\"}")),
                    stateText("Connected")});
  HostStage end("", kDestroyed);
  end.makeInput = [&](const std::string& out) {
    registered = rig_->kamailio().ul_dump();
    const std::string sound = "rtp && rtp.setup && rtp.p_type == 0 && ip.dst ";
    capture.waitForPackets(
        {{sound + "!= " + rig_->address(), kTalkPackets}, {sound + "== " + rig_->address(), kTalkPackets}}, kTalkBound);
    return inFraming(framing, pageRequest("endCall", "end", R"({"callId":)" + firstCallId(out) + "}"));
  };
  stages.push_back(std::move(end));

  const HostRun result = run(framing, std::move(stages), ours.path());
  capture.stop();
  EXPECT_EQ(result.status, 0);
  expectRegisteredFirst(result);
  const std::vector<ptree> messages = messagesOf(framing, result.out);
  for (const char* id : {"connect", "orig", "end"}) EXPECT_EQ(errorOfReply(messages, id), "") << id << "\n" << result.out;
  EXPECT_TRUE(inOrder(callHistory(messages), {"evStateChanged(Ringout)", "evCallStarted(Connected)",
                                              "evStateChanged(OnHook)", "evDestroyed(OnHook)"}))
      << ::testing::PrintToString(callHistory(messages));
  EXPECT_EQ(far.count("CALL_ESTABLISHED"), established + 1) << far.transcript();
  EXPECT_TRUE(waitUntil([&] { return far.count("CALL_CLOSED") == closed + 1; }, 20000)) << far.transcript();

  // The secure road: the program kept the cluster's trust list, and registered over TLS.
  EXPECT_TRUE(std::filesystem::exists(rig_->configHome() + "/sprocall/devices/" + sppeer::kDevice + "/trust-list.tlv"))
      << "see " << result.logDir;
  EXPECT_NE(registered.find("Socket: tls:" + rig_->address() + ":" + std::to_string(rig_->tlsPort())), std::string::npos)
      << registered;

  EXPECT_EQ(callcheck::savpShortTagCheck(capture), "");
  const callcheck::SrtpPackets packets = callcheck::srtpPackets(capture, rig_->address());
  EXPECT_GT(packets.sent, 75u);
  EXPECT_GT(packets.received, 75u);
  EXPECT_TRUE(packets.odd.empty()) << packets.odd.size() << " packets without a 4-byte tag, the first: "
                                   << packets.odd.front();
  for (double hz : {800, kFarToneHz}) EXPECT_LT(packets.meanToneShare(hz), 0.1) << hz << " Hz stands out of the payloads";
  EXPECT_EQ(capture.error(), "");

  // A late packet on a loaded machine may leave one 20 ms block in ten silent.
  const std::string baresipHeard = fileWith(rig_->dumpDir(), "-dec.wav");
  EXPECT_EQ(toneCheck(samplesAt8k(baresipHeard), 800, kFarToneHz, 1.2, 0.1), "") << baresipHeard;
  const std::string weHeard = fileWith(ours.path(), "-received.wav");
  ASSERT_FALSE(weHeard.empty()) << "the engine recorded nothing received: " << callcheck::listing(ours.path());
  EXPECT_EQ(toneCheck(samplesAt8k(weHeard), kFarToneHz, 800, 1.2, 0.1), "") << weHeard << " " << result.logDir;
}

}  // namespace
}  // namespace rivez
