#pragma once
// The stack as a whole, as the embedding program drives it:
//
//   CCAPI_Service_create(name)  configuration store, the four tasks, the device name
//   CCAPI_Config_response(...)  the device configuration (answer to configFetchReq)
//   CCAPI_Service_start()       register; the device event STATE reports "in service"
//   CCAPI_Service_stop()        unregister (waits until no call is up)
//   CCAPI_Service_destroy()     unregister, unload and join the tasks
//
// Create and destroy block their caller; every other call posts to the stack's application
// task and returns at once (0 posted, -1 refused or not posted). Call them from one thread
// of the program at a time.

#include "sipstack/ccapp/ccapi_types.h"

/// Runs the create step of the registration machine on the calling thread (the store and the
/// tasks exist when it returns) and stores the device name: an empty name gives
/// "QNT" + the 12 upper-case hexadecimal digits of the MAC address. Returns 0.
int CCAPI_Service_create(const char* device_name);
/// Asks for registration; a start already pending is ignored (0).
int CCAPI_Service_start();
/// Asks for unregistration; while a call exists it is deferred until the phone is idle (0).
int CCAPI_Service_stop();
/// Unregisters, unloads the SIP, GSM and MiscApp tasks, then the application task, and joins
/// all four; -1 when the post, a join or the platform exit failed.
int CCAPI_Service_destroy();
/// Re-registers with the given configuration (deferred while a call exists); -1 for an
/// empty configuration or while a reset or restart is pending.
int CCAPI_Service_reregister(int device_handle, const char* configuration, int from_memory);
/// Asks to be told (resetReady / resetNotReady) when the phone becomes idle or busy; returns
/// whether it is idle now.
boolean CCAPI_Service_reset_request();
