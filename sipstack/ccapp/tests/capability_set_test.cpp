// The capability sets: the defaults of every call state and of an idle line, on the call-control
// server and on the branch-survivable server, and the cells each policy feature switches.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "sipstack/ccapp/capability_set.h"
#include "sipstack/ccapp/ccapp_events.h"
#include "sipstack/ccapp/fcp_parser.h"
#include "sipstack/ccapp/tests/fakes/neighbour_recorder.h"
#include "sipstack/gsm/cc_call_types.h"

namespace ccapptest {
namespace {

using Caps = std::set<int>;

// Turns the flag array of a call state or of the idle line into a set of capabilities, so that
// tests compare whole sets and notice a capability too many as well as one missing. row() and
// idle() fetch the flags for a server mode, and names() turns a set into text for readable
// failures. Policies are loaded as small XML documents that switch one feature, after which the
// same sets are read again. The capability tables are shared by the whole process, so the fixture
// resets them around each test.
Caps of(const uint8_t flags[CCAPI_CALL_CAP_MAX]) {
  Caps out;
  for (int cap = 0; cap < CCAPI_CALL_CAP_MAX; ++cap) {
    if (flags[cap]) out.insert(cap);
  }
  return out;
}

Caps row(int mode, int state) {
  // Left uninitialised on purpose of the check: the call has to write every entry, also for a
  // state it does not know, or stray values would show up as capabilities.
  uint8_t flags[CCAPI_CALL_CAP_MAX];
  capset_get_allowed_features(mode, state, flags);
  return of(flags);
}

Caps idle(int mode) {
  uint8_t flags[CCAPI_CALL_CAP_MAX];
  return of(capset_get_idleset(mode, flags));
}

// A std::set iterates in ascending order, so equal sets give equal text.
std::string names(const Caps& caps) {
  std::string out;
  for (int cap : caps) out += std::string(out.empty() ? "" : " ") + ccapi_call_capability_conversion(cap);
  return out;
}

class CapabilitySets : public ::testing::Test {
 protected:
  void SetUp() override {
    // Also drops the redial number an earlier test may have set.
    NeighbourRecorder::instance().reset();
    fcp_init();
  }
  void TearDown() override { fcp_init(); }

  // A policy that switches one feature.
  static void policy(int id, bool enabled) {
    std::string doc = "<policy>\n<featureDef name=\"f\">\n<id>" + std::to_string(id) + "</id><enable>" +
                      (enabled ? "true" : "false") + "</enable></featureDef></policy>";
    // A failed ASSERT leaves only this helper; the calling test goes on and its later checks fail
    // too.
    ASSERT_EQ(fcp_init_template_from_memory(doc.c_str(), static_cast<int>(doc.size())), 0);
  }
};

TEST_F(CapabilitySets, DefaultsOfEachCallState) {
  const struct {
    int state;
    Caps normal;
  } cases[] = {
      {OFFHOOK, {CCAPI_CALL_CAP_ENDCALL}},
      {ONHOOK, {CCAPI_CALL_CAP_NEWCALL}},
      {RINGOUT, {CCAPI_CALL_CAP_ENDCALL}},
      {RINGIN, {CCAPI_CALL_CAP_ANSWER}},
      {CONNECTED, {CCAPI_CALL_CAP_ENDCALL, CCAPI_CALL_CAP_HOLD, CCAPI_CALL_CAP_TRANSFER, CCAPI_CALL_CAP_CONFERENCE}},
      {HOLD, {CCAPI_CALL_CAP_RESUME}},
      {REMHOLD, {CCAPI_CALL_CAP_RESUME}},
      {PARKED, {CCAPI_CALL_CAP_RESUME}},
      {HOLDREVERT, {CCAPI_CALL_CAP_ANSWER}},
      {DIALING, {CCAPI_CALL_CAP_ENDCALL, CCAPI_CALL_CAP_DIAL, CCAPI_CALL_CAP_SENDDIGIT, CCAPI_CALL_CAP_BACKSPACE}},
      {WAITINGFORDIGITS, {CCAPI_CALL_CAP_SENDDIGIT, CCAPI_CALL_CAP_BACKSPACE}},
      {PRESERVATION, {CCAPI_CALL_CAP_ENDCALL}},
      {CONFERENCE, {}},
      {REMINUSE, {}},
      {REMCONNECTED, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(names(row(CC_MODE_BRIXA, c.state)), names(c.normal)) << cc_call_state_conversion(c.state);
  }
  EXPECT_EQ(names(idle(CC_MODE_BRIXA)), names({CCAPI_CALL_CAP_NEWCALL}));
  // A state number outside the table, above or below, gives no capabilities at all.
  EXPECT_TRUE(row(CC_MODE_BRIXA, 24).empty());
  EXPECT_TRUE(row(CC_MODE_BRIXA, -1).empty());
}

// The branch server has its own defaults: CONFERENCE offers six capabilities here and none on the
// call-control server, and forwarding and redial are open on the idle line before any policy is
// loaded.
TEST_F(CapabilitySets, TheBranchServerOffersLess) {
  EXPECT_EQ(names(row(CC_MODE_BOCQ, CONFERENCE)),
            names({CCAPI_CALL_CAP_ENDCALL, CCAPI_CALL_CAP_IDIVERT, CCAPI_CALL_CAP_HOLD, CCAPI_CALL_CAP_TRANSFER,
                   CCAPI_CALL_CAP_CONFERENCE, CCAPI_CALL_CAP_CNFLIST}));
  EXPECT_EQ(names(idle(CC_MODE_BOCQ)),
            names({CCAPI_CALL_CAP_NEWCALL, CCAPI_CALL_CAP_CALLFWD, CCAPI_CALL_CAP_REDIAL}));
  // Features the policy turns on for the call-control server stay off there.
  policy(2, true);  // park
  EXPECT_TRUE(row(CC_MODE_BRIXA, CONNECTED).count(CCAPI_CALL_CAP_PARK));
  EXPECT_FALSE(row(CC_MODE_BOCQ, CONNECTED).count(CCAPI_CALL_CAP_PARK));
}

// Loads one policy after another and checks every state each time, so a feature must open its own
// cells, leave the rest alone and be gone again once the next policy is loaded. After feature 1,
// for example, loading feature 2 has to close forwarding on the idle line and in OFFHOOK.
TEST_F(CapabilitySets, EachPolicyFeatureSwitchesItsCells) {
  // Feature 7 opens redial only when a number was dialled, so one is set before the policies are
  // loaded.
  NeighbourRecorder::instance().redial_digits = "2001";
  // Stands for the idle line, one below state 0, so a single loop covers it and the call states.
  const int kIdle = -1;
  const struct {
    int id;
    std::vector<std::pair<int, int>> cells;  // (state or idle, capability)
  } cases[] = {
      {1, {{kIdle, CCAPI_CALL_CAP_CALLFWD}, {OFFHOOK, CCAPI_CALL_CAP_CALLFWD}}},
      {2, {{CONNECTED, CCAPI_CALL_CAP_PARK}}},
      {3, {{RINGIN, CCAPI_CALL_CAP_IDIVERT}}},
      {4, {{CONNECTED, CCAPI_CALL_CAP_CNFLIST}}},
      {5, {{kIdle, CCAPI_CALL_CAP_ABBRDIAL}, {OFFHOOK, CCAPI_CALL_CAP_ABBRDIAL}, {DIALING, CCAPI_CALL_CAP_ABBRDIAL},
           {WAITINGFORDIGITS, CCAPI_CALL_CAP_ABBRDIAL}}},
      {6, {{kIdle, CCAPI_CALL_CAP_CALLBACK}, {RINGOUT, CCAPI_CALL_CAP_CALLBACK}, {BUSY, CCAPI_CALL_CAP_CALLBACK}}},
      {7, {{kIdle, CCAPI_CALL_CAP_REDIAL}, {OFFHOOK, CCAPI_CALL_CAP_REDIAL}, {ONHOOK, CCAPI_CALL_CAP_REDIAL}}},
      {8, {{REMINUSE, CCAPI_CALL_CAP_BARGE}, {REMCONNECTED, CCAPI_CALL_CAP_BARGE}}},
      {9, {{CONNECTED, CCAPI_CALL_CAP_IDIVERT}}},
      {10, {{kIdle, CCAPI_CALL_CAP_PICKUP}, {OFFHOOK, CCAPI_CALL_CAP_PICKUP}}},
      {11, {{kIdle, CCAPI_CALL_CAP_OPICKUP}, {OFFHOOK, CCAPI_CALL_CAP_OPICKUP}}},
      {12, {{kIdle, CCAPI_CALL_CAP_GPICKUP}, {OFFHOOK, CCAPI_CALL_CAP_GPICKUP}}},
      {13, {{kIdle, CCAPI_CALL_CAP_MOBILITY}, {CONNECTED, CCAPI_CALL_CAP_MOBILITY}}},
      {14, {{kIdle, CCAPI_CALL_CAP_MEETME}, {OFFHOOK, CCAPI_CALL_CAP_MEETME}}},
      {15, {{kIdle, CCAPI_CALL_CAP_WAMB}, {CONNECTED, CCAPI_CALL_CAP_WAMB}}},
      {16, {{CONNECTED, CCAPI_CALL_CAP_MCID}}},
  };
  // The defaults, to tell the switched cells from the others.
  std::vector<Caps> defaults;
  // Taken before the first policy is loaded; later the rows would already contain switched cells.
  for (int state = 0; state < MAX_CALL_STATES; ++state) defaults.push_back(row(CC_MODE_BRIXA, state));
  Caps default_idle = idle(CC_MODE_BRIXA);
  for (const auto& c : cases) {
    SCOPED_TRACE("feature " + std::to_string(c.id));
    policy(c.id, true);
    for (int state = kIdle; state < MAX_CALL_STATES; ++state) {
      Caps expected = state == kIdle ? default_idle : defaults[state];
      for (const auto& cell : c.cells) {
        if (cell.first == state) expected.insert(cell.second);
      }
      EXPECT_EQ(names(state == kIdle ? idle(CC_MODE_BRIXA) : row(CC_MODE_BRIXA, state)), names(expected))
          << (state == kIdle ? "idle" : cc_call_state_conversion(state));
    }
    // The query answers for the idle line only: feature 1 reports enabled, while feature 2 reports
    // disabled although park is open in CONNECTED. This relies on the idle cell, where a feature
    // has one, being listed first.
    EXPECT_EQ(capset_is_feature_enabled(c.cells[0].second) != 0, c.cells[0].first == kIdle);
  }
  // Forwarding and redial also open on the branch server's idle line; nothing else there.
  policy(1, false);
  // Forwarding is on by default on this idle line, so a policy that disables it must take it away.
  EXPECT_FALSE(idle(CC_MODE_BOCQ).count(CCAPI_CALL_CAP_CALLFWD));
}

TEST_F(CapabilitySets, RedialOpensOnlyOnceANumberWasDialled) {
  policy(7, true);
  EXPECT_FALSE(idle(CC_MODE_BRIXA).count(CCAPI_CALL_CAP_REDIAL));
  // Redial is open here by default, but a loaded policy replaces that value, and without a dialled
  // number the value is off.
  EXPECT_FALSE(idle(CC_MODE_BOCQ).count(CCAPI_CALL_CAP_REDIAL)) << "the policy's value, forced off";
  NeighbourRecorder::instance().redial_digits = "2001";
  // The policy is not loaded again; this call applies the new number to the policy already in
  // force.
  fcp_update_redial_capability();
  EXPECT_TRUE(idle(CC_MODE_BRIXA).count(CCAPI_CALL_CAP_REDIAL));
  EXPECT_TRUE(row(CC_MODE_BRIXA, ONHOOK).count(CCAPI_CALL_CAP_REDIAL));
}

// In the table of features above, divert belongs to id 3 while ringing in and to id 9 when
// connected, so id 4 must change neither state.
TEST_F(CapabilitySets, DivertOfAnotherFeatureIdIsIgnored) {
  capset_set_fcp_divert(4, TRUE);
  EXPECT_FALSE(row(CC_MODE_BRIXA, RINGIN).count(CCAPI_CALL_CAP_IDIVERT));
  EXPECT_FALSE(row(CC_MODE_BRIXA, CONNECTED).count(CCAPI_CALL_CAP_IDIVERT));
}

}  // namespace
}  // namespace ccapptest
