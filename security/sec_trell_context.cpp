#include <cstdio>

#include "security/sec_cert_store.h"
#include "security/sec_conn.h"
#include "security/sec_init.h"
#include "security/sec_rsa.h"
#include "security/trell_helper.h"

TrellHelperContext* secGetDefaultTrellContext() {
  static TrellHelperContext context;
  context.lscUpdated = secLSCUpdated;
  context.connectServer = secConnectServer;
  context.encryptData = secEncryptData;
  context.decryptData = secDecryptData;
  context.sendData = secSend;
  context.receiveData = secReceive;
  context.closeConnection = secCloseConnection;
  context.getCertificate = secGetCertificate;
  context.lscStore = nullptr;
  context.lscLoad = nullptr;
  std::snprintf(context.secureDir, sizeof(context.secureDir), "%s", secGetDeviceSecureDir());
  context.userData = nullptr;
  return &context;
}
