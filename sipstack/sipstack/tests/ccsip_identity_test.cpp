// Privacy of a named party, Alert-Info rings and tones, and names that hide the number.

#include "sipstack/sipstack/ccsip_identity.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sipstack/common/plat_api.h"
#include "sipstack/common/strlib.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/sipstack/tests/sip_test_util.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/tests/fakes/config_block.h"

namespace {

// Checks how the names and numbers of the parties to a call are taken from SIP headers and hidden
// where privacy asks for it. Header tests parse a small INVITE, let the code fill a call record,
// and compare the record's fields. For Remote-Party-ID this takes two steps: the entries are first
// collected in the record, then one is chosen to name the party. The text shown for a hidden
// number is looked up from the platform's phrases, so expectations follow that table instead of a
// fixed wording. Several results also depend on configuration, which these tests set up through a
// ConfigBlock.
std::string phrase_hidden() {
  char phrase[128] = "";
  platGetPhraseText(CCSIP_PHRASE_HIDDEN_NUMBER, phrase, sizeof(phrase));
  return phrase;
}

}  // namespace

// The result is true when the number is withheld, not when just the name is. A withheld number
// becomes the hidden phrase for a connected party and an empty text otherwise. For example, "full"
// for Anna at 1000 gives the phrase when connected and "" when not, with the restricted name in
// both cases.
TEST(PrivacyScreen, AppliesWhatThePrivacyAsksFor) {
  const std::string hidden = phrase_hidden();
  // An absent privacy value hides everything, as "full" does, whereas an unrecognised one such as
  // "fullish" hides nothing. Without a display name, the unknown name is used if the number is
  // hidden or missing too; a visible number leaves the name empty.
  struct Case {
    const char* name;
    const char* display;
    const char* number;
    const char* uri;
    const char* privacy;
    bool connected;
    bool result;
    std::string out_name;
    std::string out_number;
    std::string out_uri;
  } const cases[] = {
      {"full, connected", "Anna", "1000", "1000@192.0.2.1", "full", true, true, CCSIP_NAME_RESTRICTED, hidden, hidden},
      {"FULL ignores case", "Anna", "1000", nullptr, "FULL", true, true, CCSIP_NAME_RESTRICTED, hidden, hidden},
      {"full, not connected", "Anna", "1000", nullptr, "full", false, true, CCSIP_NAME_RESTRICTED, "", ""},
      {"absent privacy", "Anna", "1000", nullptr, nullptr, true, true, CCSIP_NAME_RESTRICTED, hidden, hidden},
      {"name keeps the number", "Anna", "1000", "u@h", "name", true, false, CCSIP_NAME_RESTRICTED, "1000", "u@h"},
      {"uri keeps the display name", "Anna", "1000", "u@h", "uri", true, true, "Anna", hidden, hidden},
      {"uri without display name", "", "1000", nullptr, "uri", false, true, CCSIP_NAME_UNKNOWN, "", ""},
      {"off shows everything", "Anna", "1000", "u@h", "off", true, false, "Anna", "1000", "u@h"},
      {"off without display name", nullptr, "1000", nullptr, "off", true, false, "", "1000", ""},
      {"off without anything", nullptr, nullptr, nullptr, "off", true, false, CCSIP_NAME_UNKNOWN, "", ""},
      {"quotes and blanks cleaned", " \t\"Anna B\" x", "1000", nullptr, "off", true, false, "Anna B", "1000", ""},
      {"fullness is a whole word", "Anna", "1000", nullptr, "fullish", true, false, "Anna", "1000", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The outputs start with old text, so a case that expects an empty value fails if the function
    // merely leaves the field alone.
    std::string number = "old", name = "old", uri = "old";
    EXPECT_EQ(ccsip_check_set_privacy_screen(&number, &name, &uri, c.display, c.number, c.uri, c.privacy,
                                             c.connected ? TRUE : FALSE) != FALSE,
              c.result);
    EXPECT_EQ(name, c.out_name);
    EXPECT_EQ(number, c.out_number);
    EXPECT_EQ(uri, c.out_uri);
  }
  std::string number, name;
  // The URI output may be null when the caller has no use for it; the name and number are still
  // filled.
  EXPECT_FALSE(ccsip_check_set_privacy_screen(&number, &name, nullptr, "Anna", "1000", "u@h", "off", TRUE));
  EXPECT_EQ(number, "1000");
  // A name of 100 characters comes back cut to the maximum length, not rejected.
  std::string long_name(100, 'n');
  ccsip_check_set_privacy_screen(&number, &name, nullptr, long_name.c_str(), nullptr, nullptr, "off", TRUE);
  EXPECT_EQ(name.size(), static_cast<size_t>(CCSIP_MAX_IDENTITY_NAME));
}

// A ring or tone name counts only inside angle brackets, where text or a blank may stand before
// it. The bare "Bellcore-dr3" gets the same result as a plain URL of low priority. An unknown name
// in brackets leaves all three fields at 0.
TEST(AlertInfo, PicksTheRingOrToneItNames) {
  struct Case {
    const char* value;
    const char* rph_namespace;
    const char* rph_level;
    uint32_t kind;
    uint32_t ring;
    uint32_t tone;
  } const cases[] = {
      {"<urn:x:Bellcore-dr3>", "", "", 3, 7, 0},
      {"< Bellcore-dr1>", "", "", 3, 5, 0},
      {"<Precedence-Ring>", "", "", 3, 11, 0},
      {"<Bellcore-Cw2>", "", "", 2, 0, 9},
      {"<Bellcore-Inside>", "", "", 2, 0, 0},
      {"<Kestrava-Preemption>", "", "", 2, 0, 21},
      {"<Kestrava-ZipZip>", "", "", 2, 0, 17},
      {"Bellcore-dr3", "", "", 1, 2, 0},
      {"http://192.0.2.1/ring.wav", "dsn", "2", 2, 11, 0},
      {"http://192.0.2.1/ring.wav", "dsn", "0", 1, 2, 0},
      {"http://192.0.2.1/ring.wav", "q735", "4", 1, 2, 0},
      {"http://192.0.2.1/ring.wav", "q735", "0", 2, 11, 0},
      {"<unknown-ring>", "", "", 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // A fresh zeroed record for each case means that an expected 0 can't be left over from the
    // previous row.
    sip_ccb_rec_t ccb{};
    strcpy(ccb.rph_namespace, c.rph_namespace);
    strcpy(ccb.rph_level, c.rph_level);
    parseAlertingHeader(&ccb, c.value);
    EXPECT_EQ(ccb.alert_info_kind, c.kind);
    EXPECT_EQ(ccb.alert_ring, c.ring);
    EXPECT_EQ(ccb.alert_tone, c.tone);
  }
  parseAlertingHeader(nullptr, "<Bellcore-dr1>");  // nothing to fill: no crash
}

// The function may rewrite the name in place, so it needs a writable buffer. Only the pair 80 43
// changes, to 80 34; the other masked names come back as they were. The start of a conference name
// is not enough: "Conf" is not masked.
TEST(MaskedNames, HideTheNumberBesideConferenceNames) {
  struct Case {
    std::string name;
    bool masked;
    std::string after;
  } const cases[] = {
      {"\x80\x34", true, "\x80\x34"},
      {"Conference Room", true, "Conference Room"},
      {"\x80\x35x", true, "\x80\x35x"},
      {"\x1e\x27", true, "\x1e\x27"},
      {"\x1e\x46", true, "\x1e\x46"},
      {"\x80\x43", true, "\x80\x34"},
      {"Anna", false, "Anna"},
      {"Conf", false, "Conf"},
  };
  for (const auto& c : cases) {
    std::string name = c.name;
    EXPECT_EQ(ccsip_is_special_name_to_mask_display_number(&name[0]) != FALSE, c.masked) << c.after;
    EXPECT_EQ(name, c.after);
  }
  EXPECT_FALSE(ccsip_is_special_name_to_mask_display_number(nullptr));
}

namespace {

// The extra headers go in just before Content-Length, so each must end with its own CRLF. An empty
// string gives an INVITE with none of the headers under test.
MessagePtr invite_with_headers(const std::string& headers) {
  return read_message(
      "INVITE sip:1001@192.0.2.1 SIP/2.0\r\n"
      "Via: SIP/2.0/UDP 192.0.2.9;branch=z9hG4bK1\r\n"
      "From: <sip:2002@192.0.2.9>;tag=a\r\n"
      "To: <sip:1001@192.0.2.1>\r\n"
      "Call-ID: id-1@192.0.2.9\r\n"
      "CSeq: 1 INVITE\r\n" +
      headers + "Content-Length: 0\r\n\r\n");
}

}  // namespace

TEST(RemotePartyId, KeepsEveryEntryOfTheMessage) {
  MessagePtr message = invite_with_headers(
      "Remote-Party-ID: \"Anna\" <sip:1000@192.0.2.9>;party=calling;privacy=full\r\n"
      "Remote-Party-ID: <sip:5000@192.0.2.9>;party=x-kestrava-original-called\r\n");
  sip_ccb_rec_t ccb{};
  ASSERT_TRUE(ccsip_parse_rpid(&ccb, message.get()));
  ASSERT_NE(ccb.rpid_info, nullptr);
  EXPECT_EQ(ccb.rpid_info->num_rpid, 2);
  ASSERT_NE(ccb.rpid_info->rpid[0], nullptr);
  EXPECT_STREQ(ccb.rpid_info->rpid[0]->privacy, "full");
  ASSERT_NE(ccb.rpid_info->rpid[1], nullptr);
  // Parsing only collects the entries. None is selected yet, so the pointer to the chosen one
  // stays null.
  EXPECT_EQ(ccb.rpid, nullptr);

  // The same record is used again on purpose: a message without the header must clear the earlier
  // entries, or the previous caller's identity would stay with the call.
  MessagePtr without = invite_with_headers("");
  EXPECT_FALSE(ccsip_parse_rpid(&ccb, without.get()));
  EXPECT_EQ(ccb.rpid_info, nullptr) << "the earlier entries are freed";
  EXPECT_FALSE(ccsip_parse_rpid(nullptr, message.get()));
}

// The text splits into namespace, optional priority and level: "dsn-000000.2" gives dsn, 000000
// and 2, while "q735.3" has no priority part and gets 000000.
TEST(ResourcePriority, StoresTheFirstHeader) {
  struct Case {
    std::string headers;
    bool stored;
    uint16_t count;
    const char* ns;
    const char* priority;
    const char* level;
  } const cases[] = {
      {"Resource-Priority: q735.3\r\n", true, 1, "q735", "000000", "3"},
      {"Resource-Priority: dsn-000000.2\r\n", true, 1, "dsn", "000000", "2"},
      {"", false, 0, "", "", ""},
      {"Resource-Priority: nonsense\r\n", false, 1, "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.headers);
    MessagePtr message = invite_with_headers(c.headers);
    sip_ccb_rec_t ccb{};
    // The count is written even when nothing is stored: it goes from 99 to 0 without a header and
    // to 1 for a header that can't be read. This lets a caller tell a missing header from a bad
    // one.
    uint16_t count = 99;
    EXPECT_EQ(ccsip_parse_resource_priority_header(message.get(), &ccb, &count) != FALSE, c.stored);
    EXPECT_EQ(count, c.count);
    EXPECT_STREQ(ccb.rph_namespace, c.ns);
    EXPECT_STREQ(ccb.rph_priority, c.priority);
    EXPECT_STREQ(ccb.rph_level, c.level);
  }
}

TEST(Diversion, FirstHeaderIsTheLastRedirectorLastIsTheOriginalCalledParty) {
  // The newest diversion comes first: a call to Desk A (2000) was sent on to Desk B (3000), which
  // diverted it again. The %20 in the second name must come out as a blank.
  MessagePtr message = invite_with_headers(
      "Diversion: \"Desk B\" <sip:3000@192.0.2.9>;reason=no-answer;privacy=off\r\n"
      "Diversion: \"Desk%20A\" <sip:2000@192.0.2.9>;reason=unconditional;privacy=off\r\n");
  sip_ccb_rec_t ccb{};
  ccsip_parse_diversion_header(&ccb, message.get());
  auto* info = static_cast<ccsip_diversion_info_t*>(ccb.diversion_info);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(ccb.redirect_kind, 3u);
  EXPECT_STREQ(info->last_redirect_name, "Desk B");
  EXPECT_STREQ(info->last_redirect_number, "3000");
  EXPECT_STREQ(info->orig_called_name, "Desk A");
  EXPECT_STREQ(info->orig_called_number, "2000");

  MessagePtr hidden = invite_with_headers("Diversion: \"Desk B\" <sip:3000@192.0.2.9>;privacy=full\r\n");
  ccsip_parse_diversion_header(&ccb, hidden.get());
  // The record is fetched again after the second parse, since the earlier pointer may no longer be
  // valid.
  info = static_cast<ccsip_diversion_info_t*>(ccb.diversion_info);
  ASSERT_NE(info, nullptr);
  EXPECT_STREQ(info->last_redirect_name, CCSIP_NAME_RESTRICTED);
  EXPECT_STREQ(info->last_redirect_number, "") << "a diverting party is not the connected one";
  EXPECT_STREQ(info->orig_called_name, CCSIP_NAME_RESTRICTED) << "one header is both";

  sip_ccb_rec_t plain{};
  MessagePtr none = invite_with_headers("");
  ccsip_parse_diversion_header(&plain, none.get());
  // A message without the header still leaves an allocated record with empty texts. To learn
  // whether the call was diverted, look at redirect_kind, which stays 0, and not at the pointer.
  ASSERT_NE(plain.diversion_info, nullptr);
  EXPECT_STREQ(static_cast<ccsip_diversion_info_t*>(plain.diversion_info)->orig_called_number, "");
  EXPECT_EQ(plain.redirect_kind, 0u);
  // The call records here are plain locals with no clean-up of their own, so the test frees what
  // the parser attached to them.
  zpr_free(plain.diversion_info);
  zpr_free(ccb.diversion_info);
}

namespace {

// A CCB whose identity texts are freed with it.
struct IdentityCcb {
  sip_ccb_rec_t ccb{};
  ConfigBlock config;
  // The direction decides which party the header names: the caller on an incoming call, the called
  // party on an outgoing one. The use of Remote-Party-ID is switched on unless a test passes 0.
  explicit IdentityCcb(bool incoming, int rpid_on = 1) {
    if (incoming) ccb.flags |= INCOMING;
    config_set_value(prot_cfg_block, CFGID_remotePartyID, &rpid_on, sizeof(rpid_on));
  }
  ~IdentityCcb() {
    for (string_t* field : {&ccb.calling_name, &ccb.calling_number, &ccb.calling_uri, &ccb.alt_callback_number,
                            &ccb.called_name, &ccb.called_number, &ccb.called_uri, &ccb.orig_called_name,
                            &ccb.orig_called_number, &ccb.orig_called_uri}) {
      if (*field) strlib_free(*field);
    }
    // The first call releases the entries and the second the record that holds them. The order
    // matters because the entries are reached through the record.
    if (ccb.rpid_info) sippmh_free_remote_party_id_info(ccb.rpid_info);
    zpr_free(ccb.rpid_info);
  }
  // An unset text reads as empty, so the expectations do not tell a field that was never filled
  // from one filled with "".
  std::string text(string_t value) const { return value ? value : ""; }
};

}  // namespace

TEST(CallerIdFromRpid, IncomingCallTakesThePrivacyTheCallerAsksFor) {
  const std::string hidden = phrase_hidden();
  // Presentation follows the number: it is 1 where 1000 is shown and 0 where it is hidden. The
  // display flag is false only for an explicit "full"; a missing privacy parameter hides the same
  // texts but leaves the flag true.
  struct Case {
    const char* privacy;
    bool display_allowed;
    uint8_t presentation;
    std::string name, number, uri;
  } const cases[] = {
      {";privacy=full", false, 0, CCSIP_NAME_RESTRICTED, hidden, hidden},
      {";privacy=name", true, 1, CCSIP_NAME_RESTRICTED, "1000", ""},
      {";privacy=uri", true, 0, "Anna", hidden, hidden},
      {";privacy=off", true, 1, "Anna", "1000", ""},
      // A missing privacy parameter hides the caller, as a "full" one does.
      {"", true, 0, CCSIP_NAME_RESTRICTED, hidden, hidden},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.privacy);
    IdentityCcb id(true);
    MessagePtr message = invite_with_headers(std::string("Remote-Party-ID: \"Anna\" <sip:1000@192.0.2.9>;party=calling") +
                                             c.privacy + "\r\n");
    ASSERT_TRUE(ccsip_parse_rpid(&id.ccb, message.get()));
    // Starting from FALSE shows that the call itself sets the flag to TRUE in the rows that expect
    // it.
    boolean allowed = FALSE;
    EXPECT_TRUE(ccsip_set_caller_id_from_rpid(TRUE, &id.ccb, &allowed));
    EXPECT_EQ(allowed != FALSE, c.display_allowed);
    EXPECT_EQ(id.ccb.calling_presentation, c.presentation);
    EXPECT_EQ(id.text(id.ccb.calling_name), c.name);
    EXPECT_EQ(id.text(id.ccb.calling_number), c.number);
    EXPECT_EQ(id.text(id.ccb.calling_uri), c.uri);
    EXPECT_EQ(id.text(id.ccb.called_name), "") << "an incoming call names only the caller";
  }
}

TEST(CallerIdFromRpid, NumberCallbackAndUriComeFromTheUrl) {
  struct Case {
    const char* header;
    std::string number, uri, callback;
  } const cases[] = {
      {"<sip:1000@192.0.2.9;x-kestrava-callback-number=5551000>;privacy=off", "1000", "", "5551000"},
      {"<sip:desk@192.0.2.9;x-kestrava-number=2000>;privacy=off", "2000", "desk@192.0.2.9", ""},
      {"<sip:anna@192.0.2.9>;privacy=off", "", "anna@192.0.2.9", ""},
      // A domain name other than the line's proxy stays with the number.
      {"<sip:anna@pbx.example.test;x-kestrava-number=3000>;privacy=off", "3000@pbx.example.test",
       "anna@pbx.example.test", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    IdentityCcb id(true);
    MessagePtr message = invite_with_headers(std::string("Remote-Party-ID: ") + c.header + "\r\n");
    ASSERT_TRUE(ccsip_parse_rpid(&id.ccb, message.get()));
    EXPECT_TRUE(ccsip_set_caller_id_from_rpid(TRUE, &id.ccb, nullptr));
    EXPECT_EQ(id.text(id.ccb.calling_number), c.number);
    EXPECT_EQ(id.text(id.ccb.calling_uri), c.uri);
    EXPECT_EQ(id.text(id.ccb.alt_callback_number), c.callback);
  }
}

// All three messages carry privacy=off, so a refusal here can't be the work of the privacy rules.
// Each block makes its own call record and configuration, so nothing carries over to the next.
TEST(CallerIdFromRpid, IsNotTakenWhenOffOrWhenOnlyTheOriginalCalledPartyIsNamed) {
  MessagePtr plain = invite_with_headers("Remote-Party-ID: \"Anna\" <sip:1000@192.0.2.9>;privacy=off\r\n");
  {
    IdentityCcb id(true, 0);
    // The setting does not stop the parsing: the entries are collected as usual and only their use
    // as caller ID is refused.
    ASSERT_TRUE(ccsip_parse_rpid(&id.ccb, plain.get()));
    EXPECT_FALSE(ccsip_set_caller_id_from_rpid(TRUE, &id.ccb, nullptr)) << "remotePartyID off";
    EXPECT_EQ(id.text(id.ccb.calling_number), "");
  }
  MessagePtr original = invite_with_headers(
      "Remote-Party-ID: \"Boss\" <sip:5000@192.0.2.9>;party=x-kestrava-original-called;privacy=off\r\n");
  {
    IdentityCcb id(false);
    ASSERT_TRUE(ccsip_parse_rpid(&id.ccb, original.get()));
    EXPECT_FALSE(ccsip_set_caller_id_from_rpid(TRUE, &id.ccb, nullptr));
    // An original called party alone is not enough to name the other side, so no entry is chosen.
    EXPECT_EQ(id.ccb.rpid, nullptr);
  }
  MessagePtr tel = invite_with_headers("Remote-Party-ID: <tel:+15551000>;privacy=off\r\n");
  {
    IdentityCcb id(true);
    ASSERT_TRUE(ccsip_parse_rpid(&id.ccb, tel.get()));
    EXPECT_FALSE(ccsip_set_caller_id_from_rpid(TRUE, &id.ccb, nullptr)) << "only a SIP URL names the party";
  }
}

TEST(CallerIdFromRpid, OutgoingCallNamesTheCalledAndTheOriginalCalledParty) {
  IdentityCcb id(false);
  // The original called party comes first in the message, so this also proves that entries are
  // matched by their party parameter and not by position.
  MessagePtr message = invite_with_headers(
      "Remote-Party-ID: \"Boss\" <sip:5000@192.0.2.9;user=phone>;party=x-kestrava-original-called;privacy=off\r\n"
      "Remote-Party-ID: \"Desk C\" <sip:4000@192.0.2.9>;party=called;privacy=off\r\n");
  ASSERT_TRUE(ccsip_parse_rpid(&id.ccb, message.get()));
  EXPECT_TRUE(ccsip_set_caller_id_from_rpid(TRUE, &id.ccb, nullptr));
  EXPECT_EQ(id.text(id.ccb.called_name), "Desk C");
  EXPECT_EQ(id.text(id.ccb.called_number), "4000");
  EXPECT_EQ(id.ccb.called_presentation, 1);
  EXPECT_EQ(id.text(id.ccb.orig_called_name), "Boss");
  EXPECT_EQ(id.text(id.ccb.orig_called_number), "5000");
  // An outgoing call fills only the called side; the calling name must stay unset.
  EXPECT_EQ(id.text(id.ccb.calling_name), "");
}

TEST(UrlDomain, IsAddedOnlyForADomainOtherThanTheLinesProxy) {
  ConfigBlock config;
  // The first three calls leave the number as it is: the domain is an IP address, absent, or not a
  // valid host name.
  EXPECT_EQ(ccsip_set_url_domain("1000", "192.0.2.9", nullptr, 1), "1000");
  EXPECT_EQ(ccsip_set_url_domain("1000", nullptr, nullptr, 1), "1000");
  EXPECT_EQ(ccsip_set_url_domain("1000", "bad host!", nullptr, 1), "1000");
  // The order of these steps matters. While the line has no such proxy the domain is added; once
  // the same name is configured as its proxy, the number stays bare, and the comparison ignores
  // case.
  EXPECT_EQ(ccsip_set_url_domain("1000", "pbx.example.test", nullptr, 1), "1000@pbx.example.test");
  config_set_string(prot_cfg_block, CFGID_LINE_ProxyAddr, "pbx.example.test");  // line 1
  EXPECT_EQ(ccsip_set_url_domain("1000", "PBX.example.test", nullptr, 1), "1000") << "the line's own proxy";
  EXPECT_EQ(ccsip_set_url_domain("1000", "other.example.test", nullptr, 1), "1000@other.example.test");
}

TEST(RpidWithheld, FollowsThePrivacyOfTheFirstUsableEntry) {
  // No header at all means the caller is not withheld, but a header without a privacy parameter
  // means that it is. In the last row the original called party's "full" is passed over, and the
  // next entry's "off" decides.
  struct Case {
    const char* headers;
    bool withheld;
  } const cases[] = {
      {"", false},
      {"Remote-Party-ID: <sip:1000@192.0.2.9>;privacy=off\r\n", false},
      {"Remote-Party-ID: <sip:1000@192.0.2.9>;privacy=full\r\n", true},
      {"Remote-Party-ID: <sip:1000@192.0.2.9>\r\n", true},
      {"Remote-Party-ID: <sip:5000@192.0.2.9>;party=x-kestrava-original-called;privacy=full\r\n"
       "Remote-Party-ID: <sip:1000@192.0.2.9>;privacy=off\r\n",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.headers);
    MessagePtr message = invite_with_headers(c.headers);
    EXPECT_EQ(ccsip_rpid_withheld(message.get()) != FALSE, c.withheld);
  }
}

// The parsed Remote-Party-ID record goes with the entries it holds: reading the headers again,
// and asking only whether the caller is withheld, leave nothing allocated behind.
TEST(RemotePartyIdRecord, IsFreedWithItsEntries) {
  // The message is parsed before the first snapshot, so its own memory is part of both counts and
  // does not disturb the comparison.
  MessagePtr message = invite_with_headers(
      "Remote-Party-ID: <sip:1000@192.0.2.9>;privacy=full\r\n"
      "Remote-Party-ID: <sip:2000@192.0.2.9>;party=calling\r\n");
  zpr_mem_stats_t before{}, after{};
  zpr_get_memory_stats(&before);
  EXPECT_TRUE(ccsip_rpid_withheld(message.get()));
  zpr_get_memory_stats(&after);
  EXPECT_EQ(after.in_use_count, before.in_use_count) << "ccsip_rpid_withheld";

  IdentityCcb call(true);
  ASSERT_TRUE(ccsip_parse_rpid(&call.ccb, message.get()));
  // This snapshot is taken with one reading already held. An equal count after the second parse
  // therefore means that the old reading was replaced and not kept beside the new one.
  zpr_get_memory_stats(&before);
  ASSERT_TRUE(ccsip_parse_rpid(&call.ccb, message.get()));
  zpr_get_memory_stats(&after);
  EXPECT_EQ(after.in_use_count, before.in_use_count) << "the first reading is freed by the second";
  // A null message fails but still clears the record, so the count must fall below the level with
  // one reading held.
  ASSERT_FALSE(ccsip_parse_rpid(&call.ccb, nullptr));
  zpr_get_memory_stats(&after);
  EXPECT_LT(after.in_use_count, before.in_use_count) << "no message: the reading is freed";
}
