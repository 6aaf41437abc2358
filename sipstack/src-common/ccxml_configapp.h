#pragma once
// The configuration-application body: a "device" document with which the call-control server
// changes the running phone's KPML setting. Read only.

#include <cstdint>

struct _xmlNode;
struct _xmlDoc;

/// Configuration application (type 8).
typedef struct {
  int16_t kpml_config;  // the number in any "kpml" element
} configapp_rec_t;

void parse_configapp_request(struct _xmlNode* root, struct _xmlDoc* doc, configapp_rec_t* config);
