/*
 * Tallies faults twice: in the fields of one DecodeReport, which belong to a single decode, and in
 * four process-wide atomics. A decode calls begin first, which clears the counts and fills the
 * budget, then the note functions as faults turn up, and finish last. Counting comes before the
 * limiter is asked, so the totals stay right when warnings are held back.
 */
#include "cti/protocolelement/DecodeReport.h"

#include <atomic>

#include "cti/phonelog/PhoneLog.h"
#include "cti/protocolelement/LogRateLimiter.h"

namespace {

std::atomic<uint64_t> gMessagesDecoded{0};
std::atomic<uint64_t> gMessagesWithFaults{0};
std::atomic<uint64_t> gWordsPastEnd{0};
std::atomic<uint64_t> gRefusedItems{0};

// One budget for every decode warning: a peer that sends malformed messages in a loop gets
// twenty lines a second, and the count of the rest.
LogRateLimiter& limiter() {
  // Never destroyed, so a decode still running during program exit finds a valid limiter.
  static LogRateLimiter* instance = new LogRateLimiter(20);  // lives as long as the process
  return *instance;
}

// A true result uses up one line of the shared allowance, so ask only right before writing.
bool mayLog() {
  unsigned suppressed = 0;
  if (!limiter().allow(suppressed)) return false;
  if (suppressed)
    dp_log(DP_LOG_WARNING, "Message::decode: %u warnings about malformed messages suppressed",
           suppressed);
  return true;
}

}  // namespace

void DecodeReport::begin(int pdu, size_t length) {
  pduNum = pdu;
  messageLength = length;
  wordsPastEnd = 0;
  refusedItems = 0;
  budget = length;
}

bool DecodeReport::take(uint64_t bytes) {
  // Compared before subtracting because the unsigned budget would wrap. With 10 bytes left,
  // take(8) leaves 2, and a following take(4) fails and still leaves 2.
  if (bytes > budget) return false;
  budget -= static_cast<size_t>(bytes);
  return true;
}

void DecodeReport::notePastEnd() {
  ++wordsPastEnd;
  gWordsPastEnd.fetch_add(1, std::memory_order_relaxed);
  if (mayLog()) dp_log(DP_LOG_WARNING, "Reached end of input buffer");
}

void DecodeReport::noteRefused(const char* what, const char* why, int64_t offset, int64_t length,
                               int64_t count) {
  ++refusedItems;
  gRefusedItems.fetch_add(1, std::memory_order_relaxed);
  if (mayLog())
    dp_log(DP_LOG_WARNING,
           "Message::decode: PDU %d, %zu bytes: %s refused, %s (offset %lld, length %lld, "
           "count %lld); the field keeps its value",
           pduNum, messageLength, what ? what : "item", why ? why : "malformed",
           static_cast<long long>(offset), static_cast<long long>(length),
           static_cast<long long>(count));
}

void DecodeReport::finish() {
  gMessagesDecoded.fetch_add(1, std::memory_order_relaxed);
  // A message counts once among the faulty ones, however many faults it had.
  if (clean()) return;
  gMessagesWithFaults.fetch_add(1, std::memory_order_relaxed);
  if (mayLog())
    dp_log(DP_LOG_WARNING,
           "Message::decode: PDU %d, %zu bytes: %u words read past the end, %u items refused",
           pduNum, messageLength, wordsPastEnd, refusedItems);
}

// The four loads are separate, so totals read while other threads decode may not belong to the
// same moment.
DecodeCounters decodeCounters() {
  DecodeCounters c;
  c.messagesDecoded = gMessagesDecoded.load(std::memory_order_relaxed);
  c.messagesWithFaults = gMessagesWithFaults.load(std::memory_order_relaxed);
  c.wordsPastEnd = gWordsPastEnd.load(std::memory_order_relaxed);
  c.refusedItems = gRefusedItems.load(std::memory_order_relaxed);
  return c;
}

void resetDecodeWarningLimitForTesting() { limiter().reset(); }

void resetDecodeCounters() {
  gMessagesDecoded = 0;
  gMessagesWithFaults = 0;
  gWordsPastEnd = 0;
  gRefusedItems = 0;
}
