#include "security/trell_conn.h"

#include <poll.h>

#include <cerrno>
#include <cstring>

#include "security/sec_log.h"
#include "security/trell_clnt.h"
#include "security/trell_msg.h"
#include "security/trell_session.h"
#include "sipstack/common/zpr_thread.h"

namespace {

TrellConnCtrl trell_conn_ctrl = {nullptr, -1, TRELL_CONN_CLOSED, {0}, 0, 0};

const int kReadAttempts = 10;
const int kSendAttempts = 11;

int secSock_connect(TrellServerEntry* entry) {
  TrellHelperContext* helper = getHelperContext();
  if (helper == nullptr || helper->connectServer == nullptr) {
    SEC_ERR("TRELLClnt: secSock_connect Helper Context is NULL");
    return -1;
  }
  return helper->connectServer(entry, 1);
}

int sec_write(int socket, const uint8_t* bytes, int length) {
  TrellHelperContext* helper = getHelperContext();
  if (helper == nullptr || helper->sendData == nullptr) {
    SEC_ERR("TRELLClnt: sec_write Helper Context is NULL");
    return -1;
  }
  return helper->sendData(socket, bytes, length);
}

int sec_read(int socket, uint8_t* buffer, int length) {
  TrellHelperContext* helper = getHelperContext();
  if (helper == nullptr || helper->receiveData == nullptr) {
    SEC_ERR("TRELLClnt: sec_read Helper Context is NULL");
    return -1;
  }
  return helper->receiveData(socket, buffer, length);
}

int sec_close(int socket) {
  TrellHelperContext* helper = getHelperContext();
  if (helper == nullptr || helper->closeConnection == nullptr) {
    SEC_ERR("TRELLClnt: sec_close Helper Context is NULL");
    return -1;
  }
  return helper->closeConnection(socket);
}

const char* typeName(const uint8_t* header) {
  if (header[0] != TRELL_PROTOCOL_BYTE) return "(unknown proto)";
  if (header[1] > 21) return "(unknown type)";
  return trellMsgName(header[1]);
}

void handOn(TrellConnCtrl& c) {
  const int count = c.count;
  c.messageStarted = 0;
  if (count > 0) trell_clnt_rx_msg(c.TrellReadBuff, static_cast<uint16_t>(count));
}

void connectionLost(TrellConnCtrl& c) {
  trell_clnt_trell_conn_lost_notify();
  if (c.socket >= 0) trell_close(c.socket);
  c.messageStarted = 0;
}

}  // namespace

TrellConnCtrl* trell_get_conn_ctrl() { return &trell_conn_ctrl; }

int trell_connect() {
  TrellConnCtrl& c = trell_conn_ctrl;
  c.state = TRELL_CONN_CLOSED;
  if (c.socket >= 0) {
    SEC_WARN("closing existing TRELL socket %d", c.socket);
    sec_close(c.socket);
  }
  c.socket = -1;
  c.count = 0;
  c.messageStarted = 0;
  TrellServerEntry* entry = getTrellEntry();
  if (entry == nullptr) {
    SEC_ERR("** no valid TRELL configured **");
    return -1;
  }
  if (entry->kind == 1 && (entry->address == nullptr || entry->address[0] == '\0')) {
    SEC_ERR("** Invalid Server Address Info **");
    return -1;
  }
  if (entry->kind == 2 && entry->bio == nullptr) {
    SEC_ERR("** Invalid BIO Server Info **");
    return -1;
  }
  c.entry = entry;
  setTrellStatus(-1, -1);
  const int socket = secSock_connect(entry);
  if (socket == -1) {
    SEC_ERR("** TRELL connect to server failed");
    c.state = TRELL_CONN_FAILED;
    return -1;
  }
  c.socket = socket;
  c.state = TRELL_CONN_CONNECTED;
  entry->callerOwns = 0;
  return socket;
}

int trell_clnt_connect_trell() { return trell_connect(); }

void trell_conn_notify() {
  TrellConnCtrl& c = trell_conn_ctrl;
  if (c.state == TRELL_CONN_ANNOUNCED) {
    SEC_INFO("TRELL conn to server active - %d", c.socket);
    trell_clnt_trell_connected_notify();
  } else if (c.state == TRELL_CONN_FAILED) {
    SEC_INFO("** TRELL conn to server failed **");
    trell_clnt_trell_conn_lost_notify();
  } else {
    SEC_INFO("** invalid TRELL conn status %d", c.state);
    trell_clnt_trell_conn_lost_notify();
  }
}

void trell_clnt_send_trell_msg(const uint8_t* bytes, int length) {
  TrellConnCtrl& c = trell_conn_ctrl;
  if (c.state != TRELL_CONN_ANNOUNCED || c.socket < 0) {
    SEC_ERR("invalid conn state or bad socket");
    return;
  }
  if (bytes == nullptr || length <= 0) {
    SEC_WARN("NULL msg or bad msg len");
    return;
  }
  if (length > 7 && bytes[0] == TRELL_PROTOCOL_BYTE && bytes[1] <= 21) SEC_INFO("tx %s, %d byte", trellMsgName(bytes[1]), length);
  else SEC_INFO("bad msg?!");
  int sent = 0;
  int attempt = 0;
  while (attempt < kSendAttempts) {
    ++attempt;
    const int n = sec_write(c.socket, bytes + sent, length - sent);
    if (n < 0) {
      if (errno == EAGAIN) {
        zprSleep(50);
        continue;
      }
      SEC_ERR("TRELL write() error, errno %d", errno);
      break;
    }
    sent += n;
    if (TrellDebug) SEC_DEBUG("sent %d byte (%d/%d), %s", n, sent, length, sent < length ? "not done yet" : "done");
    if (sent >= length) break;
    zprSleep(50);
  }
  if (sent < length) {
    if (attempt >= kSendAttempts) SEC_ERR("** all send retries failed **");
    SEC_ERR("** send failed (tried to send %d byte)", length);
  }
}

void trell_msg_notify() {
  TrellConnCtrl& c = trell_conn_ctrl;
  if (trell_clnt_session_active() != 1) {
    if (c.socket >= 0) trell_close(c.socket);
    return;
  }
  if (c.count == 0 || !c.messageStarted) {
    c.count = 0;
    c.messageStarted = 1;
  }
  int attempt = 1;
  for (;;) {
    int want;
    if (c.count < TRELL_HEADER_SIZE) {
      want = TRELL_HEADER_SIZE - c.count;
    } else {
      const int length = trellGetU16(c.TrellReadBuff + 6);
      want = length - (c.count - TRELL_HEADER_SIZE);
    }
    const int n = sec_read(c.socket, c.TrellReadBuff + c.count, want);
    if (n > 0) {
      const int before = c.count;
      c.count += n;
      if (c.count < TRELL_HEADER_SIZE) {
        SEC_INFO("rx hdr, %04d byte, not complete yet", c.count);
        return;
      }
      const int length = trellGetU16(c.TrellReadBuff + 6);
      if (before < TRELL_HEADER_SIZE) {
        SEC_INFO("rx hdr %s, msg %d byte", typeName(c.TrellReadBuff), length);
        if (length == 0) {
          handOn(c);
          return;
        }
        if (length > TRELL_MAX_ITEMS) {
          const bool known = c.TrellReadBuff[0] == TRELL_PROTOCOL_BYTE && c.TrellReadBuff[1] <= 21;
          SEC_ERR("rx hdr %s, bad msg len: %d byte)", known ? trellMsgName(c.TrellReadBuff[1]) : "(unknown proto/type)",
                  length);
          handOn(c);
          return;
        }
        continue;  // read the item area in the same call
      }
      SEC_INFO("rx msg %s, %d of %d byte", typeName(c.TrellReadBuff), c.count - TRELL_HEADER_SIZE, length);
      if (c.count - TRELL_HEADER_SIZE >= length) {
        handOn(c);
        return;
      }
      continue;
    }
    if (n == 0) {
      SEC_INFO("TRELL srvr closed conn");
      if (c.count < TRELL_HEADER_SIZE) {
        FakeTrellSucceeded();
        c.messageStarted = 0;
        return;
      }
      handOn(c);
      if (trell_clnt_session_active() == 1) connectionLost(c);
      return;
    }
    if (errno == EAGAIN) {
      // Nothing there yet (or only part of a TLS record): not a failed read. The session loop
      // waits for the socket to become readable and calls again; the frame continues then.
      return;
    }
    if (attempt >= kReadAttempts) {
      SEC_ERR("TRELL read() errno %d, give up", errno);
      handOn(c);
      if (trell_clnt_session_active() == 1) connectionLost(c);
      return;
    }
    SEC_INFO("TRELL read() got retry");
    zprSleep(20);
    ++attempt;
  }
}

int trell_close(int handle) {
  TrellConnCtrl& c = trell_conn_ctrl;
  if (handle != c.socket) SEC_ERR("*** TRELL CLOSE unexpected handle %d, sock %d ***", handle, c.socket);
  int rc = 0;
  if (c.socket < 0) {
    SEC_WARN("TRELL_CLOSE no conn to server");
  } else {
    SEC_INFO("closing TRELL sock %d", c.socket);
    zprSleep(100);
    rc = sec_close(c.socket);
  }
  c.state = TRELL_CONN_CLOSED;
  c.socket = -1;
  c.count = 0;
  return rc;
}

int trell_clnt_close_trell_connection(int handle) { return trell_close(handle); }
