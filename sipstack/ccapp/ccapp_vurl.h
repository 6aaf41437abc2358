#pragma once
// The stack's side of the desk-phone video association link: the callback table the link
// reports through, and the link state. The link layer of this system never comes up, so the
// callbacks are only reached by tests.

#include <cstdint>

#include "sipstack/common/zpr_types.h"

typedef struct {
  void (*capUpdate)();
  void (*capEmpty)();
  void (*openMMRxChanACK)();
  void (*reqCallState)(uint32_t call_handle);
  void (*reqAllCallState)();
  void (*reqCallInfo)(uint32_t call_handle);
  void (*makeCall)(const char* number, int line);
  void (*hangUpCall)(uint32_t call_handle);
  void (*answerCall)(uint32_t call_handle);
  void (*linkUp)(uint32_t peer_ipv4);
  void (*linkDown)();
  void (*miscCmd)(int a, int b, uint32_t call_reference, int command);
  void (*flowCntrlCmd)();
  void (*udpPortRange)(int port);
  void (*version)(int version);
} vurl_callbacks_t;

extern const vurl_callbacks_t vurl_callbacks;

void vurlInit();
boolean vurlIsLinkUp();
uint32_t vurl_peer_address();
/// The RFC 5168 picture-fast-update body the key-frame request sends.
extern const char kPictureFastUpdateBody[];
