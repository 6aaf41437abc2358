// Signed-file headers arrive with configuration files and trust lists from the server.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/security/FuzzSecurity.h"
#include "security/auth_header.h"
#include "security/auth_verify.h"
#include "security/sec_rsa.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  startSecurityLibraryForFuzzing();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 70000) return 0;
  SecSigner signer;
  std::memset(&signer, 0, sizeof(signer));
  TLVTab table;
  if (authValidateAndGetSigner(data, static_cast<uint32_t>(size), &signer, &table) == SEC_AUTH_SUCCESS) {
    FileEncInfo info;
    if (authSaveFileEncInfo(&table, &info) == SEC_AUTH_SUCCESS && info.encrypted)
      authDecryptIsEncInfoValid(&info, static_cast<uint32_t>(size) - info.headerLength);
  }
  // The whole verification: with an empty trust table the signature finds no key, but every step
  // before it reads the fuzzed bytes.
  std::vector<uint8_t> copy(data, data + size);
  uint32_t length = static_cast<uint32_t>(size);
  authVerifyConfigurationBuffer(authInitSession(secGetDefaultAuthContext()), copy.data(), &length, "QNT00AB12CD34EF.cnf.xml.enc.sgn");
  return 0;
}
