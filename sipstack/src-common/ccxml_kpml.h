#pragma once
// RFC 4730 KPML bodies: the phone is the KPML server of its calls. It reads the
// "kpml-request" of a KPML SUBSCRIBE and writes the "kpml-response" of the NOTIFY that
// reports collected digits; a request writer serves the subscription manager's subscribe
// indication.

#include <cstdint>

struct _xmlNode;
struct _xmlDoc;

#define KPML_DEFAULT_INTERDIGIT_TIMER 4000u
#define KPML_DEFAULT_CRITICALDIGIT_TIMER 1000u
#define KPML_DEFAULT_EXTRADIGIT_TIMER 500u

typedef struct {
  char regexData[32];  // the pattern text of "regex"
  char tag[32];        // its "tag" attribute
  char pre[32];        // content of "pre"
} kpml_regex_t;

/// A KPML request (type 1).
typedef struct {
  char reverse[16];
  int32_t flush;  // the number in "flush"
  kpml_regex_t regex;
  int32_t persist;  // persistType: 0 one-shot, 1 persist, 2 single-notify
  uint32_t interdigittimer;     // milliseconds
  uint32_t criticaldigittimer;  // milliseconds
  uint32_t extradigittimer;     // milliseconds
  int16_t longhold;    // the "long" attribute
  uint8_t longrepeat;  // trueOrfalse
  uint8_t nopartial;   // trueOrfalse
  char enterkey[8];
  char version[16];
} kpml_request_t;

/// A KPML response (type 2), filled by the KPML module.
typedef struct {
  char version[16];
  char code[16];
  char text[32];  // room for the RFC 4730 texts ("Attribute not supported")
  uint8_t suppressed;
  char forced_flush[16];
  char digits[16];
  char tag[16];
} kpml_response_t;

void parse_kpml_request(struct _xmlNode* root, struct _xmlDoc* doc, kpml_request_t* request);
char* frame_kpml_request(const kpml_request_t* request);
char* frame_kpml_response(const kpml_response_t* response);
