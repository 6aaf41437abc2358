#pragma once
// The C functions through which the SIP stack reaches the softphone service: the five listener
// callbacks, the configuration requests and notices, and the local address and gateway. They
// carry no context: each finds the one live service (CC_TOVAKService::self()) and, when there
// is none, logs an error and does nothing. Declared by the stack (sipstack/ccapp/ccapi_host.h,
// sipstack/common/plat_api.h); only the service's own entry is declared here.

/// The configuration request as the service handles it (configFetchReq forwards here).
void configCtlFetchReq(int deviceHandle);
