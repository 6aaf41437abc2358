#pragma once
// The feature control policy: an XML document of the call-control server that switches the
// optional features of the capability sets. Parsed with libxml2 (no network access, no
// entity expansion, no DTD loading); at most 16 features are kept, later entries for the
// same feature overriding earlier ones.

#include <cstdint>

#include "sipstack/common/zpr_types.h"

#define FCP_MAX_FEATURES 16
#define FCP_FEATURE_NAME_LEN 24

typedef struct {
  char featureName[FCP_FEATURE_NAME_LEN + 1];  // always terminated
  int32_t featureId;                           // 1-16 (0: unknown)
  boolean featureEnabled;
} fcp_feature_def_t;

/// Resets to the defaults and, with a path, applies that file: 0, or -1 when the file
/// cannot be read or has no root element (the defaults then stand).
int fcp_init_template(const char* path);
/// The same from a document in memory (the path-less form of the file reader).
int fcp_init_template_from_memory(const char* text, int length);
/// The reset alone.
void fcp_init();
/// Applies the parsed feature table again.
void fcp_set_capabilities();
/// One feature (1-16) to its capability setter.
void fcp_set_index(int feature_id, boolean value);
/// Applies the REDIAL flag the policy asked for (once redial digits exist).
void fcp_update_redial_capability();
/// The policy's version stamp (empty after a reset).
const char* fcp_get_version_stamp();
/// The parsed entries (count in/out).
int fcp_get_features(fcp_feature_def_t* out, int capacity);
