#pragma once
// The engine's error: one of 17 codes with its literal and description, the domain
// "nuv.mavo.media", and detail texts keyed by MAVOErrorDetailKey. Every fallible engine call
// takes an optional MAVOError* last; nothing is thrown across the engine's interfaces.
//
// Threading: plain values owned by one caller; the table constants are built once and only read.

#include <map>
#include <ostream>
#include <string>

#include "media/mavo/src/main/NUVError.h"

namespace NUV {
namespace media {
namespace rtp {

enum MAVOErrorCode {
  MAVO_NO_ERROR = 0,
  MAVO_INVALID_INPUT_PARAMETER = 1,
  MAVO_DEVICE_OPEN_FAILED = 2,
  MAVO_DEVICE_NOT_FOUND = 3,
  MAVO_INVALID_PORT = 4,
  MAVO_INVALID_IP_ADDRESS = 5,
  MAVO_INVALID_MEDIATYPE = 6,
  MAVO_UNSUPPORTED_CODEC_TYPE = 7,
  MAVO_NO_CODEC_AVAILABLE = 8,
  MAVO_SESSION_EXISTS = 9,
  MAVO_INCOMPATIBLE_STATE = 10,
  MAVO_PORT_ALLOCATION_FAILURE = 11,
  MAVO_INVALID_OBJECT = 12,
  MAVO_NOT_FOUND = 13,
  MAVO_NO_MEMORY = 14,
  MAVO_INTERNAL_ERROR = 15,
  MAVO_NO_TRANSMITTING_VIDEO_SESSION = 16,
};

enum MAVOErrorDetailKey {
  MAVO_DETAIL_PARAMETER = 1,  // which argument was wrong and why
  MAVO_DETAIL_DEVICE = 2,     // the device asked for and not found
  MAVO_DETAIL_FAILURE = 4,    // why an otherwise valid request failed
};

struct _MAVOErrorDetail {
  MAVOErrorDetailKey key;
  std::string value;
};

struct _MAVOErrorDetails {
  _MAVOErrorDetail* details;
  int count;
};

class MAVOError : public NUV::Error {
 public:
  explicit MAVOError(MAVOErrorCode code);
  MAVOError(MAVOErrorCode code, const std::string& description);
  MAVOError(MAVOErrorCode code, const std::string& description, _MAVOErrorDetails* details,
            const std::string& literal);
  MAVOError(const MAVOError& o) : NUV::Error(o), details_(o.details_), literal_(o.literal_) {}
  ~MAVOError() override = default;

  static const std::string& GET_MAVO_ERROR_DOMAIN();
  /// The table constant of a code; codes outside 0-16 give MAVO_INTERNAL_ERROR's.
  static const MAVOError& MAVO_CONST_ERRORS(MAVOErrorCode code);
  static const MAVOError& GET_MAVO_NO_ERROR();
  static const MAVOError& GET_MAVO_INVALID_INPUT_PARAMETER();
  static const MAVOError& GET_MAVO_DEVICE_NOT_FOUND();
  static const MAVOError& GET_MAVO_INVALID_PORT();
  static const MAVOError& GET_MAVO_INVALID_IP_ADDRESS();
  static const MAVOError& GET_MAVO_INVALID_MEDIATYPE();
  static const MAVOError& GET_MAVO_UNSUPPORTED_CODEC_TYPE();
  static const MAVOError& GET_MAVO_NO_CODEC_AVAILABLE();
  static const MAVOError& GET_MAVO_SESSION_EXISTS();
  static const MAVOError& GET_MAVO_INCOMPATIBLE_STATE();
  static const MAVOError& GET_MAVO_PORT_ALLOCATION_FAILURE();
  static const MAVOError& GET_MAVO_INVALID_OBJECT();
  static const MAVOError& GET_MAVO_NOT_FOUND();
  static const MAVOError& GET_MAVO_NO_MEMORY();
  static const MAVOError& GET_MAVO_INTERNAL_ERROR();
  static const MAVOError& GET_MAVO_NO_TRANSMITTING_VIDEO_SESSION();

  const std::string& getErrorLiteral() const { return literal_; }
  MAVOError& operator=(const MAVOError& o);
  /// Compare the codes only.
  bool operator==(const MAVOError& o) const { return getCode() == o.getCode(); }
  bool operator!=(const MAVOError& o) const { return getCode() != o.getCode(); }

  /// Inserts a detail; a key already present keeps its first text.
  void addDetail(MAVOErrorDetailKey key, const std::string& text);
  void updateDetail(MAVOErrorDetailKey key, const std::string& text);
  void removeDetail(MAVOErrorDetailKey key);
  void clearDetails() { details_.clear(); }
  int getDetailsSize() const { return static_cast<int>(details_.size()); }
  bool getDetail(MAVOErrorDetailKey key, std::string& out) const;
  /// A new array of the details in ascending key order, or null; free with deleteDetails.
  _MAVOErrorDetails* getDetails() const;
  void setDetails(_MAVOErrorDetails* details);
  static void deleteDetails(_MAVOErrorDetails*& details);

  std::string getString();
  std::string getDetailsString() const;

 private:
  std::map<MAVOErrorDetailKey, std::string> details_;
  std::string literal_;
};

/// Writes the code only.
std::ostream& operator<<(std::ostream& os, const MAVOError& error);

}  // namespace rtp
}  // namespace media
}  // namespace NUV
