#pragma once
// PIDF presence bodies (RFC 3863, with the RFC 4479 person element and activities): busy-lamp
// subscriptions read them; the phone publishes its own do-not-disturb state with a fixed
// template.

#include <cstdint>

struct _xmlNode;
struct _xmlDoc;

#define PRESENCE_NOTE_PIECES 5

/// Activity texts, in this order.
typedef struct {
  char alerting[12];
  char dnd[12];
  char on_the_phone[12];
  char busy[12];
  char away[12];
  char meeting[12];
} pres_activities_t;

/// Presence (type 5).
typedef struct {
  char entity[256];
  char person_id[256];
  char person_basic[32];
  pres_activities_t person_activities;  // activity elements whose grandparent is "person"
  char tuple_id[256];
  char tuple_basic[32];
  pres_activities_t tuple_activities;  // activity elements whose great-grandparent is "tuple"
  char contact[256];
  char tuple_note[1024];
  char presence_notes[PRESENCE_NOTE_PIECES][1024];  // a "note" under "presence", in pieces
  // Set when an element of that name occurs anywhere in the body.
  uint8_t on_the_phone;
  uint8_t busy;
  uint8_t away;
  uint8_t meeting;
  uint8_t dnd;
  uint8_t alerting;
} pres_rec_t;

void parse_presence_body(struct _xmlNode* root, struct _xmlDoc* doc, pres_rec_t* presence);
/// The phone's own PIDF document: the entity and "dnd" or "available" as activity.
char* frame_presence(const pres_rec_t* presence);
