// Presence bodies: the RFC 3863, 4479 and 4480 examples, the server's busy-lamp document,
// where activities and notes sit, and the phone's own PIDF document.

#include "sipstack/src-common/ccxml_presence.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "sipstack/src-common/tests/ccxml_test_util.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Checks presence documents in both directions. Decoding is examined through the identity fields,
// one flag per activity, separate activity texts for tuple and person, and the notes, which are
// split over several pieces. Encoding is examined through the short document that the phone sends
// about itself, which varies with the entity and the dnd value. One test feeds the written text
// back into the decoder to show that escaping loses nothing.
EventBody decode_presence(const std::string& body) { return decode_body(CC_SUBSCRIPTIONS_PRESENCE_EXT, body); }

// Joins the pieces in array order without a separator, because the decoder cuts a note at a fixed
// length and not at word ends. Unused pieces are empty and add nothing.
std::string joined_notes(const pres_rec_t& p) {
  std::string joined;
  for (const auto& piece : p.presence_notes) joined += piece;
  return joined;
}

}  // namespace

TEST(CcxmlPresence, Rfc3863BasicExample) {
  EventBody record = decode_presence(sample_body("rfc3863-basic.xml"));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->type, EVT_BODY_PRESENCE);
  const pres_rec_t& p = record->u.presence;
  EXPECT_STREQ(p.entity, "pres:someone@example.com");
  EXPECT_STREQ(p.tuple_id, "sg89ae");
  EXPECT_STREQ(p.tuple_basic, "open");
  EXPECT_STREQ(p.contact, "tel:+09012345678");
  // The basic status of a tuple must not spill into the person's field, as the two can disagree in
  // one document.
  EXPECT_STREQ(p.person_basic, "");
}

TEST(CcxmlPresence, Rfc3863PrefixedExampleMatchesByLocalName) {
  EventBody record = decode_presence(sample_body("rfc3863-extended.xml"));
  ASSERT_TRUE(record);
  const pres_rec_t& p = record->u.presence;
  EXPECT_STREQ(p.entity, "pres:someone@example.com");
  // A later tuple overwrites an earlier one.
  EXPECT_STREQ(p.tuple_id, "md6tu4");
  EXPECT_STREQ(p.tuple_basic, "closed");
  EXPECT_STREQ(p.contact, "im:someone@mobilecarrier.net");
  EXPECT_STREQ(p.tuple_note, "Ne derangez pas, s'il vous plait");
  // A note at the top of the document lands in presence_notes, and one inside a tuple in
  // tuple_note, so neither overwrites the other.
  EXPECT_STREQ(p.presence_notes[0], "I'll be in Tokyo next week");
}

TEST(CcxmlPresence, Rfc4479PersonWithActivity) {
  EventBody record = decode_presence(sample_body("rfc4479-person.xml"));
  ASSERT_TRUE(record);
  const pres_rec_t& p = record->u.presence;
  EXPECT_STREQ(p.person_id, "p1");
  // The flag stands for the presence of the element, whatever it contains. Testing the text
  // instead would miss this activity.
  EXPECT_EQ(p.on_the_phone, 1);
  EXPECT_STREQ(p.person_activities.on_the_phone, "");  // an empty element carries no text
  EXPECT_EQ(p.busy, 0);
}

TEST(CcxmlPresence, Rfc4480RichExample) {
  EventBody record = decode_presence(sample_body("rfc4480-rich.xml"));
  ASSERT_TRUE(record);
  const pres_rec_t& p = record->u.presence;
  EXPECT_STREQ(p.tuple_id, "eg92n8");
  EXPECT_STREQ(p.tuple_basic, "open");
  EXPECT_STREQ(p.contact, "mailto:someone@example.com");
  EXPECT_STREQ(p.person_id, "p1");
  EXPECT_EQ(p.away, 1);
  EXPECT_EQ(p.dnd, 0);
  EXPECT_STREQ(p.presence_notes[0], "I'll be in Tokyo next week");
}

// The tuple and the person have different basic states in this document, "open" and "closed", and
// both must survive the decode.
TEST(CcxmlPresence, ServerBusyLampDocument) {
  EventBody record = decode_presence(sample_body("server-presence-blf.xml"));
  ASSERT_TRUE(record);
  const pres_rec_t& p = record->u.presence;
  // The subscription manager un-escapes the entity later.
  EXPECT_STREQ(p.entity, "sip:4102%40cm1.cluster.example");
  EXPECT_STREQ(p.tuple_id, "4102-line");
  EXPECT_STREQ(p.tuple_basic, "open");
  EXPECT_STREQ(p.tuple_activities.busy, "busy");
  EXPECT_STREQ(p.tuple_activities.on_the_phone, "on-phone");
  EXPECT_STREQ(p.person_id, "4102-person");
  EXPECT_STREQ(p.person_basic, "closed");
  EXPECT_STREQ(p.person_activities.dnd, "dnd");
  EXPECT_STREQ(p.person_activities.busy, "");
  // The flags are shared by tuple and person. Here busy was reported by the tuple alone, as the
  // empty person slot shows, and dnd by the person; the flag does not tell which, so code that
  // needs the source must look at the activity texts.
  EXPECT_EQ(p.busy, 1);
  EXPECT_EQ(p.on_the_phone, 1);
  EXPECT_EQ(p.dnd, 1);
  EXPECT_EQ(p.alerting, 1);
  EXPECT_EQ(p.away, 0);
  EXPECT_EQ(p.meeting, 0);
  EXPECT_STREQ(p.tuple_note, "line in use");
  EXPECT_STREQ(p.presence_notes[0], "Shared line 4102");
}

// Two dnd elements set the flag to 1, not to a count of 2, and each text goes to the slot of the
// element that encloses it.
TEST(CcxmlPresence, DndUnderPersonAndTupleFillsBothSlotsAndOneFlag) {
  EventBody record = decode_presence(
      "<presence entity=\"sip:a\"><tuple id=\"t\"><status><activities><dnd>t-dnd</dnd></activities></status>"
      "</tuple><person id=\"p\"><activities><dnd>p-dnd</dnd></activities></person></presence>");
  ASSERT_TRUE(record);
  const pres_rec_t& p = record->u.presence;
  EXPECT_EQ(p.dnd, 1);
  EXPECT_STREQ(p.tuple_activities.dnd, "t-dnd");
  EXPECT_STREQ(p.person_activities.dnd, "p-dnd");
}

// The enclosing tuple or person decides which slot takes the text. With neither around it, the
// text "now" has nowhere to go and is dropped, while the flag is still set.
TEST(CcxmlPresence, ActivityDirectlyUnderTheRootSetsOnlyItsFlag) {
  EventBody record = decode_presence("<presence entity=\"sip:a\"><meeting>now</meeting></presence>");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->u.presence.meeting, 1);
  EXPECT_STREQ(record->u.presence.person_activities.meeting, "");
  EXPECT_STREQ(record->u.presence.tuple_activities.meeting, "");
}

TEST(CcxmlPresence, LongPresenceNoteIsKeptWholeInPieces) {
  std::string note;
  // Running through the alphabet makes a character lost or doubled at a piece border visible; a
  // note of equal letters would reveal only a wrong length.
  for (int i = 0; i < 1500; ++i) note += static_cast<char>('a' + i % 26);
  EventBody record = decode_presence("<presence entity=\"sip:a\"><note>" + note + "</note></presence>");
  ASSERT_TRUE(record);
  const pres_rec_t& p = record->u.presence;
  // A piece holds 1023 characters, so the 1500 are split into 1023 and 477.
  EXPECT_EQ(std::string(p.presence_notes[0]), note.substr(0, 1023));
  EXPECT_EQ(std::string(p.presence_notes[1]), note.substr(1023));
  EXPECT_STREQ(p.presence_notes[2], "");
  EXPECT_EQ(joined_notes(p), note);
}

// Five pieces of 1023 hold 5115 characters, so the last 885 of the 6000 are lost. The decode still
// succeeds and nothing in the record marks the cut.
TEST(CcxmlPresence, NoteBeyondFivePiecesIsCut) {
  const std::string note(6000, 'n');
  EventBody record = decode_presence("<presence entity=\"sip:a\"><note>" + note + "</note></presence>");
  ASSERT_TRUE(record);
  EXPECT_EQ(joined_notes(record->u.presence), std::string(5 * 1023, 'n'));
}

// The busy element would set its flag directly under a presence root, as the meeting test shows.
// It does not count here because the root has another name.
TEST(CcxmlPresence, OtherRootDecodesToAnEmptyRecord) {
  EventBody record = decode_presence("<dialog-info entity=\"sip:x\"><busy/></dialog-info>");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->type, EVT_BODY_PRESENCE);
  EXPECT_EQ(record->u.presence.busy, 0);
}

// The entity is stored without a scheme, and the writer puts "sip:" in front of it. The text is
// compared as a whole, so spaces and line breaks matter too.
TEST(CcxmlPresence, WriterGoldenTextDnd) {
  EventBody record = new_body(EVT_BODY_PRESENCE);
  set_field(record->u.presence.entity, "4101@cm1.cluster.example");
  record->u.presence.dnd = 1;
  EXPECT_EQ(encode_body(*record).value_or("<null>"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n"
            "<presence xmlns=\"urn:ietf:params:xml:ns:pidf\" xmlns:dm=\"urn:ietf:params:xml:ns:pidf:data-model\" "
            "xmlns:e=\"urn:ietf:params:xml:ns:pidf:status:rpid\" xmlns:ce=\"urn:kestrava:params:xml:ns:pidf:rpid\" "
            "xmlns:sc=\"urn:ietf:params:xml:ns:pidf:servcaps\" entity=\"sip:4101@cm1.cluster.example\">\n"
            "<tuple id=\"1\"> <status> <basic>open</basic> </status> </tuple>\n"
            "<dm:person><e:activities><ce:dnd/></e:activities> </dm:person>\n"
            "</presence>");
}

// The writer asks for exactly 1 and not for any non-zero value, so 2 is reported as available.
TEST(CcxmlPresence, WriterSaysAvailableUnlessDndIsOne) {
  for (uint8_t dnd : {0, 2}) {
    SCOPED_TRACE(dnd);
    EventBody record = new_body(EVT_BODY_PRESENCE);
    record->u.presence.dnd = dnd;
    EXPECT_THAT(encode_body(*record).value_or(""), HasSubstr("<ce:available/>"));
  }
}

TEST(CcxmlPresence, WriterKeepsTupleIdOneAndPersonWithoutIdDeliberately) {
  // The call-control server reads the document as it is, although "1" is no xs:ID and the
  // data model wants a person id; the schema peer test normalises both before validating.
  const std::string text = encode_body(*new_body(EVT_BODY_PRESENCE)).value_or("");
  EXPECT_THAT(text, HasSubstr("<tuple id=\"1\">"));
  // The closing bracket is part of the search text, so an attribute added to the person element
  // would make this fail.
  EXPECT_THAT(text, HasSubstr("<dm:person>"));
}

TEST(CcxmlPresence, HostileEntityRoundTripsEscaped) {
  EventBody record = new_body(EVT_BODY_PRESENCE);
  // If this were copied as it is, the quote and bracket would end the presence tag and evil would
  // become an element of the document.
  set_field(record->u.presence.entity, "a\"><evil/><x y=\"&'<>");
  const std::string text = encode_body(*record).value_or("");
  EXPECT_THAT(text, Not(HasSubstr("<evil/>")));
  EventBody back = decode_presence(text);
  ASSERT_TRUE(back);
  // Comparing the decoded value proves that the characters were escaped and not simply removed.
  // The entity comes back with the "sip:" that the writer added.
  EXPECT_EQ(std::string(back->u.presence.entity), std::string("sip:") + record->u.presence.entity);
}
