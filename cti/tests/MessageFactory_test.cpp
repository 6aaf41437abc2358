/*
 * Holds the message factory to the hand-typed catalogue. The tests loop over its rows, or over the
 * numbers it lacks, create each message and compare class, base, version, size and default field
 * values with what is expected. Class and base are found at run time from the object itself,
 * through className() and hasBase(), because the factory returns only a pointer to Message.
 */
#include "cti/quozpdu/MessageFactory.h"

#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <typeinfo>

#include "cti/quozpdu/Heartbeat.h"
#include "cti/quoztypes/MessageBases.h"
#include "cti/tests/MessageCatalogueTable.h"
#include "cti/tests/QuozTestSupport.h"

namespace {

// Reads the type of the object behind the reference, not the declared type Message. The demangler
// allocates its result with malloc, hence std::free as the deleter. If demangling fails, the raw
// name is returned and the comparison with the table shows it.
std::string className(const Message& m) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(typeid(m).name(), nullptr, nullptr, &status), std::free);
  return status == 0 ? name.get() : typeid(m).name();
}

// True only if `base` is the most specific base of `m`. A dynamic_cast also succeeds for classes
// further down, so the general cases rule those out: a CallRequest offered as LineRequest gives
// false.
bool hasBase(Message& m, ctitest::Base base) {
  using ctitest::Base;
  switch (base) {
    case Base::Request:
      return dynamic_cast<Request*>(&m) && !dynamic_cast<DeviceRequest*>(&m) &&
             !dynamic_cast<LineRequest*>(&m);
    case Base::DeviceRequest:
      return dynamic_cast<DeviceRequest*>(&m) != nullptr;
    case Base::LineRequest:
      return dynamic_cast<LineRequest*>(&m) && !dynamic_cast<CallRequest*>(&m);
    case Base::CallRequest:
      return dynamic_cast<CallRequest*>(&m) != nullptr;
    case Base::Response:
      return dynamic_cast<Response*>(&m) && !dynamic_cast<DeviceResponse*>(&m) &&
             !dynamic_cast<LineResponse*>(&m);
    case Base::DeviceResponse:
      return dynamic_cast<DeviceResponse*>(&m) != nullptr;
    case Base::LineResponse:
      return dynamic_cast<LineResponse*>(&m) != nullptr;
    case Base::ProviderEvent:
      return dynamic_cast<ProviderEvent*>(&m) != nullptr;
    case Base::DeviceEvent:
      return dynamic_cast<DeviceEvent*>(&m) != nullptr;
    case Base::LineEvent:
      return dynamic_cast<LineEvent*>(&m) && !dynamic_cast<CallEvent*>(&m);
    case Base::CallEvent:
      return dynamic_cast<CallEvent*>(&m) != nullptr;
    // Every object here is a Message, so a cast to that would prove nothing; the case asks for
    // Heartbeat itself and rules out the three families.
    case Base::Message:
      return dynamic_cast<Heartbeat*>(&m) && !dynamic_cast<Request*>(&m) &&
             !dynamic_cast<Response*>(&m) && !dynamic_cast<Event*>(&m);
  }
  return false;
}

TEST(MessageFactory, MakesTheClassOfEachOfTheHundredAndTenNumbers) {
  ASSERT_EQ(110u, ctitest::classTable().size());
  std::set<int> numbers;
  for (const ctitest::ClassRow& row : ctitest::classTable()) {
    SCOPED_TRACE(row.name);
    numbers.insert(row.pdu);
    std::unique_ptr<Message> m = quoz::createMessage(row.pdu);
    ASSERT_NE(nullptr, m);
    EXPECT_EQ(row.name, className(*m));
    EXPECT_EQ(row.pdu, m->pduNum);
    EXPECT_TRUE(hasBase(*m, row.base));
    EXPECT_EQ(0x80000u, m->getProtoVersion());
  }
  EXPECT_EQ(110u, numbers.size());
  // The set iterates in ascending order, so messagePduNumbers() must return its numbers sorted,
  // complete and without extras.
  EXPECT_EQ(std::vector<int>(numbers.begin(), numbers.end()), quoz::messagePduNumbers());
}

TEST(MessageFactory, NumbersWithoutAClassMakeNothing) {
  // The highest number in the table is 294, so the range covers the gaps between numbers and a few
  // values beyond either end.
  for (int n = -2; n < 300; ++n) {
    bool listed = false;
    for (const ctitest::ClassRow& row : ctitest::classTable()) listed = listed || row.pdu == n;
    if (!listed) {
      EXPECT_EQ(nullptr, quoz::createMessage(n)) << n;
    }
  }
}

TEST(MessageFactory, FixedSizesFollowTheLayoutTablesAtEveryVersion) {
  for (const ctitest::ClassRow& row : ctitest::classTable()) {
    for (uint32_t version : ctitest::gateVersions()) {
      SCOPED_TRACE(testing::Message() << row.name << " at " << std::hex << version);
      std::unique_ptr<Message> m = quoz::createMessage(row.pdu);
      // Has to come before the size is asked for, since the size depends on the version the
      // message carries.
      m->protoVersion = version;
      EXPECT_EQ(ctitest::wordsAt(row, version), m->getFixedSize());
      // What encoding writes is what the size says: the header's fixed size is four times it.
      EXPECT_EQ(4u * static_cast<uint32_t>(ctitest::wordsAt(row, version)),
                ctitest::headerFixedSize(ctitest::encoded(*m)));
    }
  }
}

TEST(MessageFactory, DefaultMessagesHoldNothingButDefaults) {
  for (const ctitest::ClassRow& row : ctitest::classTable()) {
    SCOPED_TRACE(row.name);
    std::unique_ptr<Message> m = quoz::createMessage(row.pdu);
    m->protoVersion = 0xFFFFFFFF;  // every field present
    std::vector<ctitest::FieldNode> nodes = ctitest::fieldTree(*m);
    // A request's constructor numbers it; everything else starts empty.
    const bool request = dynamic_cast<Request*>(m.get()) != nullptr;
    // Node 0 of a request is its sequence number, which is not zero after construction, so the
    // check starts at node 1.
    for (size_t i = request ? 1 : 0; i < nodes.size(); ++i) {
      const ctitest::FieldNode& node = nodes[i];
      SCOPED_TRACE(i);
      if (node.kind == "int32") {
        EXPECT_EQ("0", node.value);
      } else if (node.kind == "flag") {
        EXPECT_EQ("false", node.value);
      } else if (node.kind == "handle") {
        EXPECT_EQ("0,0", node.value);
      } else if (node.kind == "string") {
        EXPECT_EQ("\"\"", node.value);
      } else if (node.kind == "records") {
        EXPECT_EQ("0", node.value);
      } else if (node.kind != "record") {
        // Kinds not named above must print as an empty list; for a nested record no value is
        // checked.
        EXPECT_EQ("[]", node.value);
      }
    }
  }
}

}  // namespace
