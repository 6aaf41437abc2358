#pragma once
// sofia-sip for the media negotiation's peer tests, behind an interface of standard types: its
// SDP declarations share names with the stack's SDP library, so only sofia_peer.cpp sees them.
// The strict SDP parser with its sanity check, and sessions of its offer/answer engine (soa).

#include <memory>
#include <string>
#include <vector>

namespace sofiapeer {

/// One m= line as sofia-sip reads it.
struct MediaLine {
  std::string media;    // "audio", "video", ...
  unsigned port = 0;
  bool rejected = false;  // port 0
  std::string proto;    // "RTP/AVP", "RTP/SAVP"
  std::string mode;     // "sendrecv", "sendonly", "recvonly", "inactive"
  std::vector<int> formats;  // payload types in order
  std::string address;  // the line's connection address (or the session's)
};

/// Parses in strict mode and runs the sanity check; `error` is empty when both pass.
std::vector<MediaLine> parse_strict(const std::string& sdp, std::string* error);

/// Activity of a media kind in a session (soa's values: -8 rejected, -4 not negotiated,
/// 0 inactive, 1 sendonly, 2 recvonly, 3 sendrecv).
enum Activity { kRejected = -8, kDisabled = -4, kInactive = 0, kSendOnly = 1, kRecvOnly = 2, kSendRecv = 3 };

/// One offer/answer session of sofia-sip's engine with the given user SDP (its capabilities).
class Session {
 public:
  explicit Session(const std::string& user_sdp);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  /// soa's offer ("" on failure).
  std::string offer();
  /// soa's answer to `remote_offer` ("" on failure).
  std::string answer(const std::string& remote_offer);
  /// Whether soa takes `remote_answer` to its offer (processed, complete and activated).
  bool take(const std::string& remote_answer);
  /// Puts the media kinds named ("audio", "*") on hold in the next offer.
  void hold(const char* media);
  int audio() const;
  int video() const;
  /// soa's reason for its last failure.
  std::string error() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace sofiapeer
