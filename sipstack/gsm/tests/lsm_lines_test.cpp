// Line selection and call counts: the maximum-calls and busy-trigger flags, rollover of a new
// call to another line, free instances and the line a called number takes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sipstack/gsm/lsm_private.h"
#include "sipstack/gsm/tests/gsm_media_harness.h"
#include "sipstack/src-common/sip_config.h"

namespace gsmtest {
namespace {

class LsmLines : public GsmMediaTest {
 protected:
  void SetUp() override {
    GsmMediaTest::SetUp();
    ui_posts();
  }

  /// The MNC_REACHED posts since the last look: (line, reached).
  std::vector<std::pair<int, int>> mnc_posts() {
    std::vector<std::pair<int, int>> out;
    for (const UiPost& post : ui_posts()) {
      if (post.command == CCAPP_FEATURE_UPDATE && post.event == DEVICE_FEATURE_MNC_REACHED) {
        out.emplace_back(post.line, post.value);
      }
    }
    return out;
  }

  /// A third directory-number line named `name`.
  void third_line(const char* name) {
    set_line_text(CFGID_LINE_Name, 3, name);
    set_line_int(CFGID_LINE_Feat, 3, 9);
    set_line_int(CFGID_LINE_MNC, 3, 4);
    set_line_int(CFGID_LINE_BT, 3, 2);
  }

  /// Takes `count` line records on `line` (calls that have not started yet).
  void take_records(uint16_t line, int count) {
    for (int i = 0; i < count; ++i) {
      ASSERT_NE(lsm_get_free_lcb(next_call_++, line, nullptr), nullptr) << i;
    }
  }

  uint16_t next_call_ = 500;
};

TEST_F(LsmLines, MaximumCallsSetsTheFlagAndTellsTheApplicationOnceReached) {
  set_line_int(CFGID_LINE_MNC, 1, 2);
  set_line_int(CFGID_LINE_BT, 1, 2);
  lsm_increment_call_chn_cnt(1);
  EXPECT_EQ(lsm_is_line_available(1, FALSE), 1);
  EXPECT_TRUE(mnc_posts().empty());
  lsm_increment_call_chn_cnt(1);
  EXPECT_EQ(lsm_is_line_available(1, FALSE), 0);
  EXPECT_EQ(lsm_is_line_available(2, FALSE), 1);
  EXPECT_EQ(mnc_posts(), (std::vector<std::pair<int, int>>{{1, 1}}));
  lsm_decrement_call_chn_cnt(1);
  EXPECT_EQ(lsm_is_line_available(1, FALSE), 1);
  EXPECT_EQ(mnc_posts(), (std::vector<std::pair<int, int>>{{1, 0}}));
}

TEST_F(LsmLines, BusyTriggerClosesTheLineOnlyForBusyTriggerQuestions) {
  lsm_increment_call_chn_cnt(1);
  lsm_increment_call_chn_cnt(1);  // BT 2, MNC 4
  EXPECT_EQ(lsm_is_line_available(1, TRUE), 0);
  EXPECT_EQ(lsm_is_line_available(1, FALSE), 1);
  EXPECT_EQ(lsm_get_available_line(TRUE), 2);
  EXPECT_EQ(lsm_get_available_line(FALSE), 1);
  lsm_increment_call_chn_cnt(1);
  lsm_decrement_call_chn_cnt(1);  // 3 -> 2: count + 1 is not BT, the flag stays
  EXPECT_EQ(lsm_is_line_available(1, TRUE), 0);
  lsm_decrement_call_chn_cnt(1);  // 2 -> 1
  EXPECT_EQ(lsm_is_line_available(1, TRUE), 1);
}

TEST_F(LsmLines, WithPreemptionTheBusyTriggerIsTheMaximum) {
  set_text(CFGID_mlppPreemption, "Forceful");
  lsm_increment_call_chn_cnt(1);
  lsm_increment_call_chn_cnt(1);
  EXPECT_EQ(lsm_is_line_available(1, TRUE), 1);
  lsm_increment_call_chn_cnt(1);
  lsm_increment_call_chn_cnt(1);
  EXPECT_EQ(lsm_is_line_available(1, TRUE), 0);
  EXPECT_EQ(lsm_is_line_available(1, FALSE), 0);
}

TEST_F(LsmLines, LinesOutsideOneToEightAreRefusedByTheCounts) {
  lsm_increment_call_chn_cnt(0);
  lsm_increment_call_chn_cnt(9);
  lsm_decrement_call_chn_cnt(9);
  EXPECT_TRUE(mnc_posts().empty());
  EXPECT_EQ(lsm_is_line_available(0, FALSE), 0);
  EXPECT_EQ(lsm_is_line_available(9, FALSE), 0);
  EXPECT_EQ(lsm_get_instances_available_cnt(9, FALSE), -1);
  EXPECT_EQ(lsm_get_used_instances_cnt(0), -1);
  EXPECT_EQ(lsm_get_free_lcb(600, 9, nullptr), nullptr);
}

struct Rollover {
  const char* name;
  int setting;
  const char* third_line_name;  // nullptr: no third line
  int expected;
};

class LsmRollover : public LsmLines, public ::testing::WithParamInterface<Rollover> {};

TEST_P(LsmRollover, NewCallOnAFullLineRollsByTheSetting) {
  set_int(CFGID_rollover, GetParam().setting);
  if (GetParam().third_line_name) third_line(GetParam().third_line_name);
  EXPECT_EQ(lsm_get_newcall_line(1), 1);
  for (int i = 0; i < 4; ++i) lsm_increment_call_chn_cnt(1);
  EXPECT_EQ(lsm_get_newcall_line(1), GetParam().expected);
}

const Rollover kRollovers[] = {
    {"NoRollover", 0, nullptr, 0},
    {"AnyLine", 1, "1001", 2},
    {"SameNumberFirst", 2, "1001", 3},
    {"AnyLineWhenNoneHasTheNumber", 2, "3003", 2},
    {"UnknownSetting", 5, "1001", 0},
};
INSTANTIATE_TEST_SUITE_P(LsmLines, LsmRollover, ::testing::ValuesIn(kRollovers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LsmLines, RolloverSkipsFullLinesAndLinesThatAreNoDirectoryNumber) {
  set_int(CFGID_rollover, 1);
  third_line("3003");
  set_line_int(CFGID_LINE_Feat, 2, 21);  // line 2 is a speed dial
  for (int i = 0; i < 4; ++i) lsm_increment_call_chn_cnt(1);
  EXPECT_EQ(lsm_get_newcall_line(1), 3);
  for (int i = 0; i < 4; ++i) lsm_increment_call_chn_cnt(3);
  EXPECT_EQ(lsm_get_newcall_line(1), 0);
  // From line 3 the search goes on after it, then wraps to 1.
  lsm_decrement_call_chn_cnt(1);
  EXPECT_EQ(lsm_get_newcall_line(3), 1);
}

TEST_F(LsmLines, FreeInstancesAreCappedByTheCallsOfAllLines) {
  EXPECT_EQ(lsm_get_instances_available_cnt(1, FALSE), 50);
  EXPECT_EQ(lsm_get_instances_available_cnt(1, TRUE), 51);
  take_records(2, 45);
  EXPECT_EQ(lsm_get_used_instances_cnt(2), 45);
  EXPECT_EQ(lsm_get_all_used_instances_cnt(), 45);
  EXPECT_EQ(lsm_get_instances_available_cnt(1, FALSE), 5);
  EXPECT_EQ(lsm_get_instances_available_cnt(2, FALSE), 5);
  EXPECT_EQ(lsm_get_instances_available_cnt(1, TRUE), 6);
  take_records(1, 5);
  EXPECT_EQ(lsm_get_instances_available_cnt(1, FALSE), 0);
  EXPECT_EQ(lsm_get_instances_available_cnt(1, TRUE), 1);
  EXPECT_EQ(lsm_get_facility_by_line(700, 1, FALSE, nullptr), CC_CAUSE_BUSY);
  EXPECT_EQ(lsm_get_facility_by_line(700, 1, TRUE, nullptr), CC_CAUSE_OK);
  EXPECT_EQ(lsm_get_state(700), LSM_S_PENDING);
}

TEST_F(LsmLines, AFreeRecordTakesTheCallWithItsSettings) {
  cc_media_setVideoAutoTxPref(0);
  lsm_lcb_t* first = lsm_get_free_lcb(801, 2, nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->line.load(), 2);
  EXPECT_EQ(first->state.load(), LSM_S_PENDING);
  EXPECT_EQ(first->ui_id.load(), 801);
  EXPECT_EQ(first->vid_mute.load(), 1);
  cc_media_setVideoAutoTxPref(1);
  lsm_lcb_t* second = lsm_get_free_lcb(802, 1, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(second->vid_mute.load(), 0);
  EXPECT_GT(second->mru, first->mru);
  EXPECT_EQ(lsm_check_if_ok_to_pickup(2), 0);
  EXPECT_EQ(lsm_check_if_ok_to_pickup(3), 1);
  EXPECT_FALSE(lsm_is_phone_idle());
  EXPECT_FALSE(lsm_is_phone_inactive());
}

TEST_F(LsmLines, CalledNumberTakesItsLine) {
  uint16_t line = 0;
  EXPECT_EQ(lsm_get_facility_by_called_number(901, "1002", &line, FALSE, nullptr), CC_CAUSE_OK);
  EXPECT_EQ(line, 2);
  EXPECT_EQ(lsm_get_facility_by_called_number(902, "4004", &line, FALSE, nullptr), CC_CAUSE_UNASSIGNED_NUM);
}

TEST_F(LsmLines, CalledNumberOnTwoLinesStaysOnTheFirstWhileItHasTwoFree) {
  third_line("1001");
  take_records(2, 48);  // line 1 and line 3: 2 free each (all lines: 2)
  uint16_t line = 0;
  EXPECT_EQ(lsm_get_facility_by_called_number(903, "1001", &line, FALSE, nullptr), CC_CAUSE_OK);
  EXPECT_EQ(line, 1);
}

// The further line must have exactly two free instances, but free instances are capped by the
// calls of all lines: a first line with fewer than two free leaves the others fewer than two as
// well, so the call is refused as busy rather than moved.
TEST_F(LsmLines, CalledNumberOnTwoLinesRollsOnlyToALineWithExactlyTwoFree) {
  third_line("1001");
  take_records(1, 49);  // line 1: 1 free; line 3: capped to 1 free by all lines
  EXPECT_EQ(lsm_get_instances_available_cnt(3, FALSE), 1);
  uint16_t line = 0;
  EXPECT_EQ(lsm_get_facility_by_called_number(904, "1001", &line, FALSE, nullptr), CC_CAUSE_BUSY);
  EXPECT_EQ(line, 0);
  // With the extra instance line 1 has two free again and keeps the call.
  EXPECT_EQ(lsm_get_facility_by_called_number(905, "1001", &line, TRUE, nullptr), CC_CAUSE_OK);
  EXPECT_EQ(line, 1);
}

}  // namespace
}  // namespace gsmtest
