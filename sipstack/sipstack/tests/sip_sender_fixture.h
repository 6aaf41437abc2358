/*
 * Lets a test read back, as text, what the stack's senders put on the wire. SetUp binds a UDP
 * socket and starts the harness with that socket's port as its server port; the call helpers then
 * fill a harness CCB with the state a call would have reached and point it at the same port. The
 * test calls a sender on that CCB and takes the datagram with sent() or raw(). Traffic the other
 * way starts as text from peer_request, which parse or incoming_call turns into a message.
 */
#pragma once
// A started SIP task registered toward a UDP peer socket of the test (the call-control
// server at 127.0.0.1), with helpers that prepare call CCBs and catch what is sent.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "sipstack/sipstack/ccsip_messaging.h"
#include "sipstack/sipstack/httpish_reader.h"
#include "sipstack/sipstack/tests/sip_golden.h"
#include "sipstack/testsupport/sip_stack_harness.h"

namespace siptest {

class SenderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    peer_ = udp_socket();
    peer_port_ = bound_port(peer_);
    harness_ = std::make_unique<Harness>(2, peer_port_);
    harness_->start();
    // A fatal failure in SetUp keeps the test body from running, so tests may use the active
    // server without checking it again.
    ASSERT_NE(BRIXA_Active_Standby_Table.active, nullptr);
  }
  void TearDown() override {
    // The stack goes down while the peer socket is still open.
    harness_.reset();
    close(peer_);
    setRegistrationType(0);
  }

  /// The next datagram the peer receives, normalised.
  std::string sent(int ms = 2000) { return normalise(recv_datagram(peer_, ms), harness_->local_port(), peer_port_); }
  std::string raw(int ms = 2000) { return recv_datagram(peer_, ms); }

  sip_ccb_rec_t* outgoing_call(int index = 0) {
    sip_ccb_rec_t* ccb = harness_->ccb(index);
    sip_sm_ccb_init(ccb, static_cast<uint16_t>(index), 1, SIP_STATE_IDLE);
    // The Call-ID follows from the index alone: index 0 gives "call-0" before the @ in every run,
    // so expected text can contain it.
    snprintf(ccb->sip_call_id, sizeof(ccb->sip_call_id), "call-%d@127.0.0.1", index);
    ccb->called_number = STRLIB_UPDATE(ccb->called_number, "<sip:2002@127.0.0.1>");
    sstrncpy(ccb->proxy_name, "127.0.0.1", sizeof(ccb->proxy_name));
    ccb->dest_sip_addr = loopback();
    ccb->dest_sip_port = peer_port_;
    return ccb;
  }

  /// An outgoing call in a confirmed dialog whose remote target is the peer socket.
  sip_ccb_rec_t* established_call(int index = 0) {
    sip_ccb_rec_t* ccb = outgoing_call(index);
    ccb->from = STRLIB_UPDATE(ccb->from, "\"Desk 1001\" <sip:1001@127.0.0.1>;tag=local-tag");
    // The tag is kept twice, inside the header text and by itself; a test that changes one has to
    // change the other.
    ccb->from_tag = STRLIB_UPDATE(ccb->from_tag, "local-tag");
    ccb->to = STRLIB_UPDATE(ccb->to, "<sip:2002@127.0.0.1>;tag=remote-tag");
    ccb->to_tag = STRLIB_UPDATE(ccb->to_tag, "remote-tag");
    ccb->sent_req_uri = STRLIB_UPDATE(ccb->sent_req_uri, "sip:2002@127.0.0.1");
    std::string contact = "<sip:2002@127.0.0.1:" + std::to_string(peer_port_) + ">";
    ccb->contact_info = sippmh_parse_contact(contact.c_str());
    ccb->state = SIP_STATE_ACTIVE;
    return ccb;
  }

  /// An incoming call whose INVITE (text) the CCB keeps as its last received request.
  sip_ccb_rec_t* incoming_call(const std::string& invite, int index = 1) {
    sip_ccb_rec_t* ccb = harness_->ccb(index);
    sip_sm_ccb_init(ccb, static_cast<uint16_t>(index), 1, SIP_STATE_IDLE);
    ccb->flags |= INCOMING;
    sip_message_rec_t* request = parse(invite);
    ccb->last_recv_request = request;
    sstrncpy(ccb->sip_call_id, httpish_msg_get_cached_header_val(request, CACHED_CALL_ID), sizeof(ccb->sip_call_id));
    ccb->from = STRLIB_UPDATE(ccb->from, httpish_msg_get_cached_header_val(request, CACHED_FROM));
    // This tag is not read from the INVITE. Its From has to carry tag=peer-tag, as the text from
    // peer_request does, or the two disagree.
    ccb->from_tag = STRLIB_UPDATE(ccb->from_tag, "peer-tag");
    std::string to = std::string(httpish_msg_get_cached_header_val(request, CACHED_TO)) + ";tag=local-tag";
    ccb->to = STRLIB_UPDATE(ccb->to, to.c_str());
    ccb->to_tag = STRLIB_UPDATE(ccb->to_tag, "local-tag");
    ccb->recv_trx[0].method = sipMethodInvite;
    // Fits an INVITE with CSeq 1, such as peer_request("INVITE", 1) builds.
    ccb->recv_trx[0].cseq_number = 1;
    ccb->recv_trx[0].text = STRLIB_UPDATE(ccb->recv_trx[0].text, httpish_msg_get_cached_header_val(request, CACHED_VIA));
    ccb->state = SIP_STATE_RECV_INVITE;
    ccb->dest_sip_addr = loopback();
    ccb->dest_sip_port = peer_port_;
    return ccb;
  }

  static sip_message_rec_t* parse(const std::string& text) {
    sip_message_rec_t* message = nullptr;
    const char* cursor = text.c_str();
    uint32_t remaining = static_cast<uint32_t>(text.size());
    ccsip_process_network_message(&message, &cursor, &remaining, nullptr, FALSE);
    return message;
  }

  /// A request from the peer, addressed so that responses come back to the peer socket.
  std::string peer_request(const std::string& method, int cseq, const std::string& extra = "") {
    // The extra text goes in ahead of "Content-Length: 0", so it must be whole header lines, each
    // with its own CRLF, and never a body.
    return method + " sip:1001@127.0.0.1:" + std::to_string(harness_->local_port()) +
           " SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.1:" + std::to_string(peer_port_) +
           ";branch=z9hG4bKpeer1\r\nFrom: \"Peer\" <sip:2002@127.0.0.1>;tag=peer-tag\r\nTo: <sip:1001@127.0.0.1>\r\n"
           "Call-ID: in-call-1@127.0.0.1\r\nCSeq: " + std::to_string(cseq) + " " + method + "\r\n" + extra +
           "Content-Length: 0\r\n\r\n";
  }

  int peer_ = -1;
  uint16_t peer_port_ = 0;
  std::unique_ptr<Harness> harness_;
};

}  // namespace siptest
