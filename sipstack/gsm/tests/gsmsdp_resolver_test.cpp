// Host names of c= lines: resolved within the deadline or given up, never holding the GSM task
// longer; at most four look-ups run at once.

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "sipstack/gsm/gsmsdp_private.h"

namespace gsmtest {
namespace {

std::mutex gate_lock;
std::condition_variable gate_signal;
bool gate_open = false;
int lookups_started = 0;

// A name server that answers only when the test lets it.
int held_lookup(const char*, zpr_ip_addr_t* out) {
  std::unique_lock<std::mutex> guard(gate_lock);
  ++lookups_started;
  gate_signal.wait(guard, [] { return gate_open; });
  out->type = ZPR_IP_ADDR_IPV4;
  out->u.ip4 = 0x0100007F;
  return 0;
}

int instant_lookup(const char*, zpr_ip_addr_t* out) {
  out->type = ZPR_IP_ADDR_IPV4;
  out->u.ip4 = 0x0200007F;
  return 0;
}

class GsmsdpResolver : public ::testing::Test {
 protected:
  void TearDown() override {
    {
      std::lock_guard<std::mutex> guard(gate_lock);
      gate_open = true;
    }
    gate_signal.notify_all();
    while (gsmsdp_pending_lookups() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    gsmsdp_set_lookup(nullptr);
    std::lock_guard<std::mutex> guard(gate_lock);
    gate_open = false;
    lookups_started = 0;
  }
};

TEST_F(GsmsdpResolver, AnswerWithinTheDeadlineIsTaken) {
  gsmsdp_set_lookup(instant_lookup);
  zpr_ip_addr_t address = {};
  ASSERT_EQ(gsmsdp_resolve_host("media.example.test", &address, 10000), 0);
  EXPECT_EQ(address.type, static_cast<uint32_t>(ZPR_IP_ADDR_IPV4));
  EXPECT_EQ(address.u.ip4, 0x0200007Fu);
}

TEST_F(GsmsdpResolver, NameServerThatNeverAnswersIsGivenUpAtTheDeadline) {
  gsmsdp_set_lookup(held_lookup);
  zpr_ip_addr_t address = {};
  // The look-up stays blocked for the whole test: returning at all is the deadline at work.
  EXPECT_EQ(gsmsdp_resolve_host("media.example.test", &address, 100), 4);
  EXPECT_EQ(address.type, static_cast<uint32_t>(ZPR_IP_ADDR_INVALID));
  EXPECT_EQ(gsmsdp_pending_lookups(), 1);
}

TEST_F(GsmsdpResolver, AtMostFourLookupsRunAtOnce) {
  gsmsdp_set_lookup(held_lookup);
  zpr_ip_addr_t address = {};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(gsmsdp_resolve_host("slow.example.test", &address, 1), 4);
  EXPECT_EQ(gsmsdp_pending_lookups(), 4);
  // The fifth is refused at once, without a thread.
  EXPECT_EQ(gsmsdp_resolve_host("slow.example.test", &address, 100000), 4);
  EXPECT_EQ(gsmsdp_pending_lookups(), 4);
}

TEST_F(GsmsdpResolver, LocalhostResolvesThroughTheSystem) {
  zpr_ip_addr_t address = {};
  ASSERT_EQ(gsmsdp_resolve_host("localhost", &address, 10000), 0);
  EXPECT_EQ(address.u.ip4, htonl(0x7F000001));
}

}  // namespace
}  // namespace gsmtest
