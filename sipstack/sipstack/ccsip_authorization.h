#pragma once
// The stack's side of digest authentication: which credentials, digest URI, cnonce, nonce
// count and entity body go into an Authorization or Proxy-Authorization value, how a CCB
// keeps the value for the following requests, and the BYE sent again with credentials
// after its call was released. Cnonces come from the kernel's generator. The password and
// HA1 are never logged. SIP task only.

#include <functional>

#include "sipstack/sipstack/ccsip_ccb.h"
#include "sipstack/sipstack/sip_digest.h"

int sipSPIGenerateAuthorizationResponse(const sip_auth_hdr_rec_t* challenge, const char* uri, const char* method,
                                        const char* user, const char* password, char** value, uint32_t* nonce_count,
                                        sip_ccb_rec_t* ccb);
/// Adds the call's credentials to `message`: a fresh digest for the kept challenge over `uri`
/// (the call's Request-URI when null), else the stored answer. 1 when a header was added.
int sipSPIGenerateGenAuthorizationResponse(sip_ccb_rec_t* ccb, sip_message_rec_t* message, int* result,
                                           const char* method, const char* uri = nullptr);
/// Sends the BYE of an ended call again with credentials. `authorization` is the ready value,
/// or null when `authorize` builds it: a strict server checks the digest URI against the
/// Request-URI, which is chosen here (from the challenge's Record-Route, Contact or To), so
/// `authorize` gets the URI the BYE is sent to and returns the value (owned by the caller of
/// zpr_free), or null when it cannot.
int sipSPISendByeAuth(sip_message_rec_t* response, char* authorization, int challenge_code,
                      const zpr_ip_addr_t* saved_address, uint16_t saved_port, uint32_t cseq, const char* also,
                      const char* saved_route, const char* saved_request_uri, int ccb_index,
                      const std::function<char*(const char* request_uri)>& authorize = {});
/// The line's digest credentials (user up to 128, password up to 31 characters).
void cred_get_line_credentials(int line, char* user, int user_size, char* password, int password_size);
