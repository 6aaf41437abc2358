#pragma once
// Why a BFCP session went out of service.

namespace nuv {
namespace ecc {

class BfcpErrorType {
 public:
  enum BfcpError {
    NO_BFCP_ERROR = 0,  // the peer said goodbye
    BFCP_ICMP_ERROR = 1,
    BFCP_TIMEOUT = 2,   // a transaction was never answered
    NO_BFCP_SOCKET = 3,  // the call's socket failed under the session
    BFCP_MSG_NOT_SENT_PROVIDER_OUT_OF_SERVICE = 4,
    BFCP_REFUSED = 5,  // the peer answered our Hello with an Error
  };
};

}  // namespace ecc
}  // namespace nuv
