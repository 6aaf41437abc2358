#pragma once
// Where a request of a CCB is addressed and how the stack names itself: the request URI,
// the Contact header (with the device's instance and feature parameters on registrations),
// and the Route header from the route set learnt from Record-Route, following the loose and
// strict routing rules of RFC 3261 section 12.2.1.1. SIP task only.

#include "sipstack/sipstack/ccsip_ccb.h"

/// Names of the two device feature parameters of a registration Contact.
#define SIP_CONTACT_DEVICE_NAME_PARAM "+u.sip!devicename.sprocall.invalid"
#define SIP_CONTACT_MODEL_PARAM "+u.sip!model.sprocall.invalid"

int sipSPIGenRequestURI(sip_ccb_rec_t* ccb, int method, boolean initial_invite);
int sipSPIGenerateRouteHeaderUAS(const sip_record_route_hdr_rec_t* route, char* out, int size, boolean* loose);
int sipSPIGenerateRouteHeaderUAC(const sip_record_route_hdr_rec_t* route, char* out, int size, boolean* loose);
int sipSPIAddRouteHeaders(sip_message_rec_t* message, sip_ccb_rec_t* ccb, char* copy, int copy_size);
int sipSPIGenerateContactHeader(const sip_contact_hdr_rec_t* contact, char* out, int size);
void sipSPIGenerateSipUrl(const sip_url_rec_t* url, char* out);
void sipSPIGenerateTargetUrl(const sip_url_rec_t* url, char* out);
int sipSPIAddContactHeader(sip_ccb_rec_t* ccb, sip_message_rec_t* message);
const char* sipSPIUrlDestination(const sip_url_rec_t* url);
int get_dn_line_from_dn(const char* text);
int is_extended_feature(const sip_ccb_rec_t* ccb);
