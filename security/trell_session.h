#pragma once
// The public interface of the Trell enrolment library.
//
//   _TrellSession* s = trellInitSession("QNT00AB12CD34EF", helperContext);   // prepare
//   int status = trellStartSession(s, "192.0.2.20", 3804, authString, TRELL_CLNT_NULL_STR_AUTH,
//                                  TRELL_CLNT_MANUAL_SESSION, statusChanged);  // runs to the end
//
// trellStartSession runs the session loop on the caller's thread: it announces connections,
// reads the server's messages when the socket is readable, hands finished key generations and
// private-key operations to the client, raises TIMEOUT when a state waits longer than its
// setting, and sleeps 25 ms between passes, until the client session ends. trellCancelSession
// may be called from another thread; the loop acts on it at its next pass.
//
// Results: 1 the LSC was installed, replaced or deleted; 0 success without a certificate
// change; -1 failure; -2 cancelled; -3 invalid parameters; -4 authentication rejected; -5 busy,
// retry later (trellGetRetryDelay has the server's delay); -6 state-table fence; -7 connect
// failed or the client did not start; -8 key generation failed; -9 aborted; -10 connection
// lost; -11 time-out; -12 no status. Interface errors: -13 missing argument, -14 not the
// session handle, -15 no session record, -16 not prepared, -17 no client data, -18 no client
// context, -19 a client session is still active, -20 bad auth mode, -21 bad init reason,
// -22 bad auth-string length.
//
// Time-outs are settings: SPROCALL_TRELL_RESPONSE_TIMEOUT_MS (how long a state waits for the
// server or an operation, default 30,000) and SPROCALL_TRELL_RETRY_DELAY_MS (the pause before a
// reconnection, default 5,000), or trellSetTimeouts.
//
// One session at a time per process.

#include <openssl/bio.h>

#include <cstdint>

#include "security/trell_clnt.h"
#include "security/trell_helper.h"

struct TrellSessionData;
typedef TrellSessionData* _TrellSession;

/// Called after every client event with the previous and the current event (TrellState).
typedef void (*TrellStatusCallback)(_TrellSession* session, int previousEvent, int event);

struct TrellClnt_t {
  int status;
  int userCancel;  // set by any thread, read and cleared by the session loop: under the record's lock
  int reason;
  char authString[17];
  char deviceId[64];
  int authMode;
  int initReason;
  TrellStatusCallback callback;
  TrellServerEntry entry;
};

/// LSC change flags, cleared when a client session starts.
extern uint8_t LSCfailed;
extern uint8_t UpdatedLSC;
extern uint8_t InstalledLSC;
extern uint8_t DeletedLSC;

_TrellSession* trellInitSession(const char* deviceId, TrellHelperContext* helper);
int trellStartSession(_TrellSession* session, const char* server, int port, const char* authString, int authMode,
                      int initReason, TrellStatusCallback callback);
/// The same over a BIO the caller opened; the library frees it after the session unless a
/// connection took it over.
int trellStartBIOSession(_TrellSession* session, BIO* bio, int value, const char* authString, int authMode,
                         int initReason, TrellStatusCallback callback);
int trellCancelSession(_TrellSession* session);

_TrellSession* getTrellSessionObj();
TrellSessionData* getSessionData();
TrellHelperContext* getHelperContext();
TrellClnt_t* getClientContext();
TrellServerEntry* getTrellEntry();
int setDelayTimer(int seconds);
/// The delay a RETRY_LATER asked for (seconds; 0 when none since trellInitSession).
int trellGetRetryDelay();
const char* trellReasonStr(int reason);

/// The time-outs in milliseconds; 0 or less restores the setting's value.
void trellSetTimeouts(int responseMs, int retryDelayMs);

// Services for the client.
unsigned trell_clnt_start(const char* deviceId, const char* authString, int authMode, int initReason);
void trell_clnt_cancel();
void trell_crypto_done(TrellCryptoResult* result);
void trell_key_done(TrellKeyPair* result);
void setTrellClntStatus(unsigned clientStatus, int reason);
void setTrellStatus(int value, int reason);
int NotifyApp(int previousEvent, int event);
void trell_clnt_session_end(int endKind, unsigned lastStatus);
void FakeTrellSucceeded();
