// Server tables of the transport: the mode, TLS without security, the branch server's rules,
// transport 4, and the arguments the connection set-up refuses.

#include "sipstack/sipstack/ccsip_transport.h"

#include <gtest/gtest.h>

#include "sipstack/common/tests/fakes/log_capture.h"
#include "sipstack/testsupport/sip_stack_harness.h"

namespace {

using siptest::set_int;
using siptest::set_text;

int config_int(int id) {
  int value = 0;
  config_get_value(id, &value, sizeof(value));
  return value;
}

TEST(SipTransportTables, LineOneProxyUsecorvaneInAnyCaseSelectsServerMode) {
  siptest::Harness harness;
  for (const char* text : {"usecorvane", "USECORVANE", "UseCorVane"}) {
    set_text(CFGID_LINE_ProxyAddr, text);
    sipTransportInit();
    EXPECT_EQ(sip_transport_mode(), CC_CONFIG_BRIXA) << text;
  }
  for (const char* text : {"", "pbx.example.test"}) {
    set_text(CFGID_LINE_ProxyAddr, text);
    sipTransportInit();
    EXPECT_EQ(sip_transport_mode(), CC_CONFIG_DAXO) << text;
  }
}

TEST(SipTransportTables, TlsWithoutSecurityIsPlainTcpAndTransportFourIsTcp) {
  siptest::Harness harness;
  set_int(CFGID_transportLayerProtocol, CONN_TLS);
  set_int(CFGID_brixa1_securityLevel, 0);
  set_int(CFGID_brixa2_securityLevel, 2);
  sipTransportInit();
  EXPECT_EQ(BRIXA_Device_Specific_Config_Table[0].conn_type, CONN_TCP);
  EXPECT_EQ(BRIXA_Device_Specific_Config_Table[1].conn_type, CONN_TLS);
  set_int(CFGID_transportLayerProtocol, CONN_TCP_TMP);
  sipTransportInit();
  EXPECT_STREQ(sipTransportGetTransportType(1, TRUE, nullptr), "TCP");
  EXPECT_STREQ(sipTransportGetTransportType(1, FALSE, nullptr), "tcp");
  EXPECT_STREQ(sipTransportGetTransportType(9, TRUE, nullptr), "UDP") << "a bad line";
}

struct BranchCase {
  const char* name;
  int secure;
  int port;
  int primary_level;
  int transport;
  int level;
  int conn_type;
  int result_port;
};

TEST(SipTransportTables, BranchServerRules) {
  const BranchCase cases[] = {
      {"secure on 5060 becomes UDP", 1, 5060, 2, CONN_TLS, 0, CONN_UDP, 5060},
      {"not secure becomes UDP on 5060", 0, 5061, 2, CONN_TLS, 0, CONN_UDP, 5060},
      {"secure 5061, level 1 is TCP on 5060", 1, 5061, 1, CONN_TLS, 0, CONN_TCP, 5060},
      {"secure 5061, level 2 keeps TLS on 5061", 1, 5061, 2, CONN_TLS, 2, CONN_TLS, 5061},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    siptest::Harness harness;
    set_int(CFGID_isBOCQSecure, c.secure);
    set_int(CFGID_brixaBocq_sipPort, c.port);
    set_int(CFGID_brixa1_securityLevel, c.primary_level);
    set_int(CFGID_transportLayerProtocol, c.transport);
    sipTransportInit();
    const sip_server_rec_t& branch = BRIXA_Device_Specific_Config_Table[BOCQ_BRIXA];
    EXPECT_EQ(branch.sec_level, c.level);
    EXPECT_EQ(branch.conn_type, c.conn_type);
    EXPECT_EQ(branch.port, c.result_port);
    EXPECT_EQ(config_int(CFGID_brixaBocq_securityLevel), c.level) << "written back";
    EXPECT_EQ(config_int(CFGID_brixaBocq_sipPort), c.result_port);
  }
}

TEST(SipTransportTables, SetUpRefusesBadArgumentsAndTcpInProxyMode) {
  LogCapture log;
  siptest::Harness harness;
  sipTransportInit();
  EXPECT_EQ(sip_transport_setup_cc_conn(1, 5), -1);
  EXPECT_TRUE(log.contains("brixa id <5> out of bounds"));
  EXPECT_EQ(sip_transport_setup_cc_conn(9, 0), -1);
  set_text(CFGID_LINE_ProxyAddr, "127.0.0.1");
  sipTransportInit();
  DAXO_Config_Table[0].conn_type = CONN_TCP;
  EXPECT_EQ(sip_transport_setup_cc_conn(1, 0), -1);
  EXPECT_TRUE(log.contains("TLS and TCP not supported in non-brixa mode"));
  EXPECT_EQ(sip_transport_setup_cc_conn(1, 5), -1);
}

TEST(SipTransportTables, ProxyModeAccessors) {
  siptest::Harness harness;
  set_text(CFGID_LINE_ProxyAddr, "192.0.2.10");
  set_int(CFGID_LINE_ProxyPort, 5070);
  set_int(CFGID_LINE_ProxyPort + 1, 0);
  sipTransportInit();
  EXPECT_EQ(sip_config_get_proxy_port(2), 5070) << "line 2 without a port takes line 1's";
  zpr_ip_addr_t ip = siptest::loopback();
  EXPECT_EQ(sipTransportGetServerAddress(&ip, 1, 51), 1);
  EXPECT_EQ(ip.type, static_cast<uint32_t>(ZPR_IP_ADDR_INVALID));
}

}  // namespace
