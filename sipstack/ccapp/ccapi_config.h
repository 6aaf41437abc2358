#pragma once
// Configuration of the stack by its embedding program: the device configuration document
// (the answer to configFetchReq), its validity and comparison with the running one, the
// feature control policy and dial plan, and single values of the numbered store. Runs on the
// caller's thread (the program's configuration worker), one call at a time.

#include "sipstack/ccapp/ccapi_types.h"

/// Hands the stack its configuration (from_memory 1: the text is the document; 0: a file
/// path of at most 256 characters). Registered: applied dynamically or re-registers;
/// otherwise parsed, the tables rebuilt and the registration machine told.
void CCAPI_Config_response(int device_handle, const char* configuration, int from_memory);
/// 0 the document can be applied dynamically, 1 it needs a restart, 2 it cannot be parsed.
int CCAPI_Config_compareProperties(int device_handle, const char* configuration, int from_memory);
/// True when the document configures at least a port, a proxy and a line.
boolean CCAPI_Config_checkValidity(int device_handle, const char* configuration, int from_memory);
void CCAPI_Config_setFARLServer(int device_handle, const char* address, int port);
void CCAPI_Config_setFARLMode(int device_handle, int mode);
