#pragma once
// The enrolment client's one connection to the Trell server. Every socket operation goes through
// the session's helper context (by default the library's TLS connections by descriptor, which
// connect with the enrolment role). All calls run on the session loop's thread.
//
// Reading: one frame at a time into TrellReadBuff (8 header bytes and at most 4,096 item bytes);
// a frame is handed to the client's reassembly when complete, or what arrived of it when the
// server closes the connection in its middle (then CONN_LOST). A read that would block waits
// for readability for a while and otherwise leaves the frame to the next call; a server that
// closes the connection between frames ends the session like a user cancel.

#include <cstdint>

#include "security/sec_conn.h"

enum {
  TRELL_CONN_CLOSED = 0,
  TRELL_CONN_CONNECTED = 1,  // not yet announced
  TRELL_CONN_ANNOUNCED = 2,
  TRELL_CONN_FAILED = 3,
};

struct TrellConnCtrl {
  TrellServerEntry* entry;
  int socket;
  int state;
  uint8_t TrellReadBuff[8 + 4096];
  int count;
  int messageStarted;
};

TrellConnCtrl* trell_get_conn_ctrl();
/// Connects to the session's server: the socket, or -1.
int trell_connect();
int trell_clnt_connect_trell();
/// Turns the connection state into the client's CONNECTED or CONN_LOST.
void trell_conn_notify();
/// Reads what the socket offers for the current frame.
void trell_msg_notify();
/// Sends one frame (up to 11 writes, 50 ms apart).
void trell_clnt_send_trell_msg(const uint8_t* bytes, int length);
int trell_close(int handle);
int trell_clnt_close_trell_connection(int handle);
