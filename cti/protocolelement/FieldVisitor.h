#pragma once
// The field list of a message or record, and the visitors that walk it.
//
// Every class of the protocol describes its fields once, in wire order, in `fields()`:
//
//   void DeviceInfo::fields(FieldVisitor& f) {
//     f.string(deviceName);
//     f.int32(modelNumber);
//     ...
//     f.from(0x90000);      // the fields below exist from protocol version 0x90000 on
//     f.int32(opaqueInt4);
//   }
//
// Encoding, decoding and the fixed size in words are all visitors of that one list, so they
// cannot disagree. `from` gates open in increasing order and never close: once the element's
// version is below a gate, no later field exists. `below` chooses between two layouts.

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

class ProtocolElement;
class CQUOZHandle;

/// A vector of records seen through the element base, so that visitors need no templates.
class RecordSequence {
 public:
  virtual ~RecordSequence() = default;
  virtual size_t size() const = 0;
  virtual ProtocolElement& at(size_t index) = 0;
  /// Surplus elements are destroyed from the end; missing ones appended default-constructed.
  virtual void resize(size_t count) = 0;
  /// Fixed size in words of one element at the given version.
  virtual int elementFixedSize(uint32_t version) const = 0;
};

template <class T>
class RecordSequenceOf final : public RecordSequence {
  static_assert(std::is_base_of_v<ProtocolElement, T>, "a record sequence holds records");

 public:
  explicit RecordSequenceOf(std::vector<T>& records) : records_(records) {}
  size_t size() const override { return records_.size(); }
  ProtocolElement& at(size_t index) override { return records_[index]; }
  void resize(size_t count) override { records_.resize(count); }
  int elementFixedSize(uint32_t version) const override {
    T element;
    element.protoVersion = version;
    return element.getFixedSize();
  }

 private:
  std::vector<T>& records_;
};

class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;

  /// The fields after this call exist from protocol version `version` on.
  virtual void from(uint32_t version) = 0;
  /// True when the element's version is below `version` (for a layout that changes order).
  virtual bool below(uint32_t version) const = 0;

  virtual void int32(int32_t& value) = 0;               // 1 word
  virtual void flag(bool& value) = 0;                   // 1 word: -1 or 0
  virtual void handle(CQUOZHandle& value) = 0;          // 2 words: high, ID
  virtual void string(std::string& value) = 0;          // 2 words: offset, length
  virtual void bytes(std::vector<uint8_t>& value) = 0;  // 2 words: offset, length
  virtual void seq16(std::vector<int16_t>& value) = 0;  // 4 words: offset, length, count, 2
  virtual void seq32(std::vector<int32_t>& value) = 0;  // 4 words: offset, length, count, 4
  virtual void record(ProtocolElement& value) = 0;      // 3 words: offset, length, fixed size
  virtual void records(RecordSequence& value) = 0;      // 4 words: offset, total, count, size

  template <class T>
  void records(std::vector<T>& value) {
    RecordSequenceOf<T> sequence(value);
    records(sequence);
  }
};
