#include "sipstack/src-common/config.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "sipstack/common/tests/fakes/log_capture.h"
#include "sipstack/src-common/tests/fakes/config_block.h"

namespace {

class Config : public ::testing::Test {
 protected:
  ConfigBlock block_;
  LogCapture log_;

  static uint32_t value(int id) {
    uint32_t v = 0xFFFFFFFF;
    config_get_value(id, &v, sizeof(v));
    return v;
  }
  static std::string text(int id) {
    char buffer[512];
    config_get_string(id, buffer, sizeof(buffer));
    return buffer;
  }
};

TEST_F(Config, TableDescribesEveryIdWithItsName) {
  EXPECT_STREQ(prot_cfg_table[73].name, "transportLayerProtocol");
  EXPECT_STREQ(prot_cfg_table[237].name, "Name");
  EXPECT_EQ(prot_cfg_table[237].size, 128u);
  EXPECT_EQ(prot_cfg_table[CFGID_LINE_AuthName].size, 129u);
  EXPECT_EQ(prot_cfg_table[MAX_CONFIG_ID + 1].name, nullptr);
  for (int id = 0; id <= MAX_CONFIG_ID; ++id) {
    ASSERT_NE(prot_cfg_table[id].name, nullptr) << id;
    ASSERT_LE(prot_cfg_table[id].offset + prot_cfg_table[id].size, prot_cfg_block_size()) << id;
  }
  // Lines follow the two address fields, line 1 first.
  EXPECT_LT(prot_cfg_table[CFGID_LINE_Feat].offset, prot_cfg_table[CFGID_LINE_Feat + 1].offset);
  EXPECT_LT(prot_cfg_table[CFGID_myMacAddr].offset, prot_cfg_table[CFGID_LINE_Feat].offset);
}

TEST_F(Config, GetValueDemandsTheKeysSize) {
  config_set_string(prot_cfg_block, 73, "2");
  uint16_t small = 0x5555;
  config_get_value(73, &small, 2);
  EXPECT_EQ(small, 0x5555);
  EXPECT_TRUE(log_.contains("CFG : config_get_value : transportLayerProtocol size error"));
  EXPECT_EQ(value(73), 2u);
  config_get_value(1172, &small, 2);
  EXPECT_TRUE(log_.contains("CFG : config_get_value : Invalid ID: 1172"));
}

TEST_F(Config, PerLineAccessRangeAndIds) {
  char name[128];
  memset(name, 'x', sizeof(name));
  config_get_line_value(CFGID_LINE_Name, name, sizeof(name), 0);
  EXPECT_EQ(name[0], 0);
  EXPECT_EQ(name[127], 0);
  EXPECT_TRUE(log_.contains("CFG : config_get_line_id : ID=236- line 0 out of range"));
  config_get_line_value(CFGID_LINE_Name, name, sizeof(name), 37);
  EXPECT_TRUE(log_.contains("line 37 out of range"));
  config_set_string(prot_cfg_block, 237, "2002");
  config_get_line_string(CFGID_LINE_Name, name, 2, sizeof(name));
  EXPECT_STREQ(name, "2002");
}

TEST_F(Config, GetStringNeedsRoomForTheWholeKey) {
  config_set_string(prot_cfg_block, CFGID_LINE_Name, "1001");
  char small[64] = "junk";
  config_get_string(CFGID_LINE_Name, small, sizeof(small));
  EXPECT_STREQ(small, "");
  EXPECT_TRUE(log_.contains("CFG : config_get_string : insufficient buffer: 236"));
}

TEST_F(Config, IntegerTexts) {
  config_set_string(prot_cfg_block, 8, "101");
  EXPECT_EQ(value(8), 101u);
  config_set_string(prot_cfg_block, 8, "UNPROVISIONED");
  EXPECT_EQ(value(8), 0u);
  config_set_string(prot_cfg_block, 8, "77");
  config_set_string(prot_cfg_block, 8, "10a");
  EXPECT_EQ(value(8), 77u);
  EXPECT_TRUE(log_.contains("CFG : config_set_string : Parse function failed. ID: 8 dtmfAvtPayload:10a"));
  config_set_string(prot_cfg_block, 8, "4294967296");  // one above 32 bits
  EXPECT_EQ(value(8), 77u);
  config_set_string(prot_cfg_block, 8, "4294967295");
  EXPECT_EQ(value(8), 4294967295u);
  EXPECT_EQ(text(8), "4294967295");
}

TEST_F(Config, KeyNamesMatchIgnoringCase) {
  config_set_string(prot_cfg_block, 7, "AVT");
  EXPECT_EQ(value(7), 1u);
  EXPECT_EQ(text(7), "avt");
  config_set_string(prot_cfg_block, 7, "loud");
  EXPECT_TRUE(log_.contains("TOVAK-PARSE: Parse error: Unknown key name: loud"));
  EXPECT_EQ(value(7), 1u);
}

TEST_F(Config, KeyEntryKeepsNameAndValue) {
  EXPECT_EQ(text(6), "");  // never matched: prints nothing
  config_set_string(prot_cfg_block, 6, "G729A");
  key_table_entry_t entry = {};
  config_get_value(6, &entry, sizeof(entry));
  EXPECT_STREQ(entry.name, "g729a");
  EXPECT_EQ(entry.value, 18);
  EXPECT_EQ(text(6), "g729a");
}

TEST_F(Config, StringTooBigIsRefused) {
  std::string long_text(48, 'a');
  config_set_string(prot_cfg_block, CFGID_natAddress, long_text.c_str());
  EXPECT_TRUE(log_.contains("TOVAK-PARSE: Parse error: string too big (48,48)"));
  EXPECT_EQ(text(CFGID_natAddress), "");
}

TEST_F(Config, TextToAddress) {
  zpr_ip_addr_t address;
  EXPECT_EQ(str2ip("10.1.2.3", &address), 0);
  EXPECT_EQ(address.type, static_cast<uint32_t>(ZPR_IP_ADDR_IPV4));
  uint8_t bytes[4];
  memcpy(bytes, &address.u.ip4, 4);
  EXPECT_EQ(bytes[0], 10);
  EXPECT_EQ(bytes[3], 3);
  EXPECT_EQ(str2ip("10.1.2", &address), 1);
  EXPECT_EQ(address.type, 0u);
  EXPECT_EQ(str2ip("10.1.2.300", &address), 1);
  EXPECT_EQ(address.type, 0u);
  EXPECT_EQ(str2ip("010.001.2.3", &address), 0);  // leading zeros allowed here
  EXPECT_EQ(str2ip("fe80::1", &address), 0);
  EXPECT_EQ(address.type, static_cast<uint32_t>(ZPR_IP_ADDR_IPV6));
  config_set_string(prot_cfg_block, CFGID_myIpAddr, "192.168.1.20");
  EXPECT_EQ(text(CFGID_myIpAddr), "TOVAK-IP_PRINT: 192.168.1.20");
}

TEST_F(Config, MacPrintsAsThreeGroups) {
  const uint8_t mac[6] = {0x00, 0x1B, 0x54, 0xAA, 0xBB, 0x0C};
  config_set_value(prot_cfg_block, CFGID_myMacAddr, mac, 6);
  EXPECT_EQ(text(CFGID_myMacAddr), "TOVAK-MAC_PRINT: 001b:54aa:bb0c");
}

TEST_F(Config, PasswordsAreMaskedInEveryLine) {
  ConfigDebug = 1;
  config_set_string(prot_cfg_block, CFGID_LINE_Passwd, "s3cret-pw");
  config_set_string(prot_cfg_block, CFGID_LINE_Passwd + 1, std::string(40, 'p').c_str());
  char buffer[64];
  config_get_line_string(CFGID_LINE_Passwd, buffer, 1, sizeof(buffer));
  EXPECT_STREQ(buffer, "s3cret-pw");
  get_printable_cfg(CFGID_LINE_Passwd, buffer, sizeof(buffer));
  EXPECT_STREQ(buffer, CFG_MASKED_TEXT);
  char raw[32];
  config_get_value(CFGID_LINE_Passwd, raw, sizeof(raw));
  get_printable_cfg(CFGID_callForwardUri, buffer, sizeof(buffer));
  EXPECT_STREQ(buffer, "EMPTY");
  show_config_cmd(0, nullptr);
  ConfigDebug = 0;
  for (const auto& line : log_.lines()) {
    EXPECT_EQ(line.message.find("s3cret"), std::string::npos) << line.message;
    EXPECT_EQ(line.message.find("pppppppp"), std::string::npos) << line.message;
  }
}

TEST_F(Config, SetValueChecksBlockIdAndSize) {
  uint32_t v = 5;
  config_set_value(nullptr, 10, &v, 4);
  EXPECT_TRUE(log_.contains("CFG : config_set_value : cfg_block is null"));
  config_set_value(prot_cfg_block, 10, &v, 2);
  EXPECT_TRUE(log_.contains("CFG : config_set_value :  sipRetx size error entry size=4, len=2"));
  config_set_value(prot_cfg_block, 10, &v, 4);
  EXPECT_EQ(value(10), 5u);
}

// The parser swaps a whole new block in while the tasks read: a reader sees one block or the
// other, never a mix of both.
TEST_F(Config, ReadersNeverSeeATornValueWhileTheBlockIsReplaced) {
  const std::string long_name(120, 'a');
  const std::string short_name(40, 'b');
  void* blocks[2];
  for (int i = 0; i < 2; ++i) {
    blocks[i] = zpr_calloc(1, prot_cfg_block_size());
    config_set_string(blocks[i], CFGID_LINE_Name, (i == 0 ? long_name : short_name).c_str());
  }
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    char buffer[128];
    while (!done.load()) {
      config_get_string(CFGID_LINE_Name, buffer, sizeof(buffer));
      if (buffer != long_name && buffer != short_name && buffer[0] != '\0') torn.fetch_add(1);
    }
  });
  for (int round = 0; round < 2000; ++round) {
    config_replace_live_block(blocks[round % 2]);
    config_set_string(prot_cfg_block, CFGID_LINE_Name, (round % 2 ? long_name : short_name).c_str());
  }
  done.store(true);
  reader.join();
  EXPECT_EQ(torn.load(), 0);
  for (void* block : blocks) zpr_free(block);
}

}  // namespace
