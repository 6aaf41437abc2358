#pragma once
// Call and device feature invocation on "CCAPP Task": the API's feature requests become
// call-control messages to the GSM task, dial-plan requests, media-capability changes and
// video-preference settings.

#include <cstdint>

#include "sipstack/ccapp/ccapi_types.h"
#include "sipstack/common/strlib.h"

/// The API-level feature ids the call-control task does not know (both become UPD_MEDIA_CAP).
#define CC_FEATURE_UPD_MEDIA_BANDWIDTH 99
#define CC_FEATURE_GENERAL_UPD_MEDIA_CAP 100

void processSessionEvent(uint16_t line, uint16_t call_id, uint32_t feature, uint32_t video_pref,
                         uint32_t dialed_type, string_t data, string_t data2, int32_t parameter);
void processProviderEvent(uint16_t line, uint32_t feature, int32_t data, int32_t parameter);
/// Fills a missing line (first available) and call id (new); false with notification 149
/// when no line is available.
boolean CheckAndGetAvailableLine(uint16_t* line, uint16_t* call_id);
/// The text up to its first ';' (or, when an '@' follows that ';', up to the first ';' after
/// the '@'), into a buffer of `size`.
void getDigits(const char* text, char* out, size_t size);
/// True for the host's pickup service strings (phrases 117, 47, 49) and blf-pickup URIs.
boolean ccappCldNumIsPickupString(const char* number);
/// 0 B2B_CONF, 1 SWAP, 2 CFWD_ANY_LINE, 3 ABBR_DIAL.
boolean ccappGetFeatureAllowed(int feature);
boolean ccappIsDWX();
void getAbbrdialNumber(const char* text, char* out, size_t size);
int getVideoPref(const char* text);
/// Printable names of cc_feature_id_t (-1 to 102) and of the server-option ids.
const char* group_cc_feature_t_conversion(int feature);
const char* cc_sis_feature_id_conversion(int feature);
