#pragma once
// Helpers shared by the CTI codec tests: byte fixtures built from words, word access to
// encoded messages, a filler that gives every field of a message a generated non-default
// value, and a field tree that compares two messages field by field with the presence that
// each field has at its element's version.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "cti/protocolelement/Message.h"

namespace ctitest {

/// Bytes of little-endian 32-bit words.
std::string wordsToBytes(std::initializer_list<uint32_t> words);
void appendWord(std::string& bytes, uint32_t word);

/// The 32-bit word at a byte offset of an encoded message.
uint32_t wordAt(const std::string& bytes, size_t offset);
/// Word w of the fixed part (word 0 is at byte 32).
uint32_t fixedWord(const std::string& bytes, size_t w);
/// Header words.
inline uint32_t headerFixedSize(const std::string& bytes) { return wordAt(bytes, 24); }
inline uint32_t headerVarSize(const std::string& bytes) { return wordAt(bytes, 28); }

/// Encodes a message and returns the bytes.
std::string encoded(Message& message);

/// Gives every field (also the ones its version leaves off the wire) a generated non-default
/// value: int32 and handles from a running counter, flags true, texts, byte and 16/32-bit
/// sequences of varied lengths, nested records filled alike (keeping their own version), and
/// record sequences of `sequenceLength` filled elements.
void fillFields(ProtocolElement& element, uint32_t seed, size_t sequenceLength = 2);

/// One field of an element as the tree collector sees it.
struct FieldNode {
  std::string kind;                 // "int32", "flag", "handle", "string", ... "record", "records"
  bool present = true;              // present at the element's version
  std::string value;                // the scalar value printed; for sequences of records the count
  std::vector<FieldNode> children;  // fields of a record; elements of a record sequence
};

/// The field tree of an element: every field of its list, present or not.
std::vector<FieldNode> fieldTree(ProtocolElement& element);

/// Empty when `decoded` holds every field of `original` that is present at its version and
/// the defaults everywhere else; otherwise the first difference, described.
std::string compareFields(ProtocolElement& original, ProtocolElement& decoded);

/// Versions on both sides of every gate the layouts use, and beyond the newest.
const std::vector<uint32_t>& gateVersions();

}  // namespace ctitest
