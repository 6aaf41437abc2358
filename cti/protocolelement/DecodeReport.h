#pragma once
// What one decode found wrong with the bytes it was given, and the process-wide totals.
//
// Decoding never stops and never throws: a fixed-part word beyond the end of the message
// reads 0, and a string, sequence or record whose offset, length or count does not fit in
// the message keeps the value it had. Each such case is noted here, counted process-wide and
// logged (rate-limited) on "nuv.ecc", so that a caller can tell a clean decode from one that
// filled defaults in.
//
// The report also holds the decode's byte budget. In a well-formed message every item
// occupies bytes of its own, so the items one decode copies out (strings, byte and 16/32-bit
// sequences, and the elements of record sequences at their wire stride) never add up to more
// than the message length. Offsets that make items share bytes could otherwise multiply what
// a small message makes the receiver allocate; an item that would overdraw the budget is
// refused like one that does not fit.

#include <cstddef>
#include <cstdint>

/// The faults of one decode; kept on the decoded message (Message::decodeReport()).
struct DecodeReport {
  int pduNum = 0;             // the header's PDU number, for the log lines
  size_t messageLength = 0;   // bytes given to decode, header included
  uint32_t wordsPastEnd = 0;  // fixed-part words read beyond the message (each read 0)
  uint32_t refusedItems = 0;  // strings, sequences and records refused (each kept its value)
  size_t budget = 0;          // bytes that items may still take

  /// True when nothing was read past the end and nothing was refused.
  bool clean() const { return wordsPastEnd == 0 && refusedItems == 0; }

  /// Starts the report of a new decode.
  void begin(int pdu, size_t length);

  /// A word or unit read beyond the end of the message.
  void notePastEnd();

  /// Takes `bytes` from the budget; false (and nothing taken) when fewer remain.
  bool take(uint64_t bytes);

  /// An item refused: `what` names its wire type, `why` the reason; the numbers are the words
  /// read for it.
  void noteRefused(const char* what, const char* why, int64_t offset, int64_t length,
                   int64_t count);

  /// Ends the decode: adds to the process-wide totals and logs a summary when not clean.
  void finish();
};

/// Process-wide totals since start (or since resetDecodeCounters).
struct DecodeCounters {
  uint64_t messagesDecoded = 0;
  uint64_t messagesWithFaults = 0;
  uint64_t wordsPastEnd = 0;
  uint64_t refusedItems = 0;
};

DecodeCounters decodeCounters();
void resetDecodeCounters();

/// Starts a fresh one-second window of decode warnings, so that a test sees its own lines.
void resetDecodeWarningLimitForTesting();
