#pragma once
// Root of every Quoz message and embedded record: the field operations of the wire types,
// the entry points that bind an element to its streams, and encoding and decoding through
// the element's field list.
//
// Wire layout: a fixed part of 32-bit little-endian words in field order, and a variable part
// with the bytes of strings, sequences and nested records, back to back, found through
// absolute offsets (from the first header byte) that the fixed part stores:
//
//   int32            1 word   the value
//   flag             1 word   -1 for true, 0 for false; any non-zero word reads true
//   handle           2 words  high, ID
//   string           2 words  offset; characters + 1 (the NUL), 0 when empty
//   byte sequence    2 words  offset; length in bytes
//   16-bit sequence  4 words  offset; length in bytes; count; 2
//   32-bit sequence  4 words  offset; length in bytes; count; 4
//   nested record    3 words  offset; bytes it wrote; its fixed size in bytes
//   record sequence  4 words  offset; element size x count; count; element size (0 if empty)
//
// A nested record keeps its own protocol version; the elements of a record sequence take
// the version of the element that holds the sequence.
//
// Reading checks every offset, length and count against the message before it reads or
// allocates: an item that does not fit keeps its value and is noted in the decode report.
//
// The stream bindings live in the element only while one encode or decode runs: one thread
// encodes or decodes an element at a time.

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "cti/protocolelement/FieldVisitor.h"
#include "cti/protocolelement/QuozVersions.h"

class CQUOZHandle;
class LittleEndianInputStream;
class LittleEndianOutputStream;

class ProtocolElement {
 public:
  ProtocolElement() = default;
  ProtocolElement(const ProtocolElement&) = default;
  ProtocolElement& operator=(const ProtocolElement&) = default;
  virtual ~ProtocolElement();

  /// Writes the fields present at protoVersion to the bound writers.
  virtual void serialize();
  /// Reads the fields present at protoVersion from the bound readers.
  virtual void deserialize();
  /// Words that serialize() writes into the fixed part at protoVersion.
  virtual int getFixedSize() const;
  /// The element's fields in wire order (see FieldVisitor.h).
  virtual void fields(FieldVisitor& f) = 0;

  /// Binds the writers and the variable offset (absolute), then serialize().
  void serialize(LittleEndianOutputStream* fixed, LittleEndianOutputStream* variable,
                 int32_t offset);
  /// Binds the readers, then deserialize().
  void deserialize(LittleEndianInputStream* fixed, LittleEndianInputStream* variable);

  uint32_t getProtoVersion() const { return protoVersion; }
  void setProtoVersion(uint32_t version) { protoVersion = version; }

  static void InitStatics() {}

  // Field operations, one pair per wire type. Each writes to or reads from the bound streams
  // and keeps the variable offset current.
  void serialize(int32_t value);
  void serialize(bool value);
  void serialize(const CQUOZHandle& handle);
  void serialize(const std::string& text);
  void serialize(const std::vector<uint8_t>& bytes);
  void serialize(const std::vector<int16_t>& units);
  void serialize(const std::vector<int32_t>& values);
  void serialize(ProtocolElement& record);
  void serialize(RecordSequence& records);
  template <class T, class = std::enable_if_t<std::is_base_of_v<ProtocolElement, T>>>
  void serialize(std::vector<T>& records) {
    RecordSequenceOf<T> sequence(records);
    serialize(static_cast<RecordSequence&>(sequence));
  }

  void deserialize(int32_t& value);
  void deserialize(bool& value);
  void deserialize(CQUOZHandle& handle);
  void deserialize(std::string& text);
  void deserialize(std::vector<uint8_t>& bytes);
  void deserialize(std::vector<int16_t>& units);
  void deserialize(std::vector<int32_t>& values);
  void deserialize(ProtocolElement& record);
  void deserialize(RecordSequence& records);
  template <class T, class = std::enable_if_t<std::is_base_of_v<ProtocolElement, T>>>
  void deserialize(std::vector<T>& records) {
    RecordSequenceOf<T> sequence(records);
    deserialize(static_cast<RecordSequence&>(sequence));
  }

  /// The protocol version at which this element is encoded or decoded.
  uint32_t protoVersion = quoz::kDefaultVersion;

 protected:
  /// Binds the writers and the variable offset. `extraFixedWords` zero words are written at
  /// the end of every fixed part of this encode, as a newer sender adds fields the receiver
  /// does not know; 0 in normal encoding.
  void bindWriters(LittleEndianOutputStream* fixed, LittleEndianOutputStream* variable,
                   int32_t offset, int32_t extraFixedWords);
  void bindReaders(LittleEndianInputStream* fixed, LittleEndianInputStream* variable);
  /// Drops the bindings once an encode or decode is over.
  void unbind();

 private:
  LittleEndianInputStream* fixedReader_ = nullptr;
  LittleEndianInputStream* variableReader_ = nullptr;
  LittleEndianOutputStream* fixedWriter_ = nullptr;
  LittleEndianOutputStream* variableWriter_ = nullptr;
  int32_t variableOffset_ = 0;  // absolute offset of this element's next variable item
  int32_t extraFixedWords_ = 0;
};
