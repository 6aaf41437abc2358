#pragma once
// Dial templates: the dial plan that says when a number being dialled is complete, how long to
// wait for more keys, which tone to play at a separator, how to rewrite the dialled string and
// which route a call takes. The plan is an XML document from the call-control server:
//
//   <DIALTEMPLATE>
//     <versionStamp>{stamp}</versionStamp>
//     <TEMPLATE MATCH="9,......." TIMEOUT="0" TONE="Bellcore-Outside" REWRITE="%s"
//               LINE="1" USER="Phone" ROUTE="Default"/>
//   </DIALTEMPLATE>
//
// Pattern characters: "." one dial key, "*" a run of one or more characters, "," a separator
// where a tone may be given, "\" quotes the next character. Rewrite: "%s"/"%0" the dialled
// text, "%n" capture group n (1-5), "." the next captured character, "%c" the character c.
//
// Threading: a plan is installed on the thread that applies the configuration while the GSM
// task (digit collection) and the SIP task (request building) match against it. Installation
// builds a new immutable list and swaps it in under a small lock; a match works on the list it
// took at its start, so no match ever reads a freed template.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/// Tone names the server uses in TONE, by tone id (the line manager's play-tone ids).
#define DP_TONE_NAME_COUNT 23
/// Rows the parser accepts (the last name is shown by the dump alone).
#define DP_TONE_PARSE_COUNT 22
/// The outside dial tone: the default tone.
#define DP_DEFAULT_TONE 1
#define DP_MAX_TONES 3
/// Characters a plan text may have (the module keeps its own copy).
#define DP_MAX_PLAN_LENGTH 8191
/// Characters kept of an attribute value.
#define DP_MAX_ATTRIBUTE_LENGTH 63
/// Characters kept of a version stamp.
#define DP_MAX_VERSION_STAMP 64
/// Capture groups kept for the rewrite.
#define DP_MAX_MATCH_GROUPS 5
/// Wait after a complete match when the template names none, in seconds.
#define DP_DEFAULT_TIMEOUT 10

typedef enum { DP_USER_UNSPECIFIED = 0, DP_USER_PHONE = 1, DP_USER_IP = 2 } dp_user_mode_t;
typedef enum { DP_ROUTE_DEFAULT = 0, DP_ROUTE_EMERGENCY = 1, DP_ROUTE_FQDN = 2 } dp_route_mode_t;

typedef enum {
  DP_MATCH_NONE = 0,          // nothing complete yet (or nothing fits): keep collecting
  DP_MATCH_GIVE_TONE = 1,     // the keys reached a separator of the best template
  DP_MATCH_WILDCARD = 2,      // complete; its last wildcard was "*"
  DP_MATCH_FULL_PATTERN = 3,  // complete; its last wildcard was "."
  DP_MATCH_EXACT = 4,         // complete without wildcards
  DP_MATCH_DIAL_NOW = 5,      // send what was dialled now
} dp_match_result_t;

/// One template of the plan.
struct dial_template_rec_t {
  std::string pattern;
  uint16_t line = 0;  // 0 = every line
  std::string rewrite;
  int32_t timeout = DP_DEFAULT_TIMEOUT;  // seconds, never negative
  int32_t userMode = DP_USER_UNSPECIFIED;
  int32_t routeMode = DP_ROUTE_DEFAULT;
  int32_t toneCount = 0;
  int32_t tones[DP_MAX_TONES] = {DP_DEFAULT_TONE, DP_DEFAULT_TONE, DP_DEFAULT_TONE};
};

using dial_template_list_t = std::vector<dial_template_rec_t>;

extern const char* const tone_names[DP_TONE_NAME_COUNT];

/// Installs a plan (length characters of text, at most DP_MAX_PLAN_LENGTH). 0 when the text
/// parsed; -1 when it was empty or had errors: then the built-in default plan is installed if
/// KPML dialling is on, else no plan.
int dp_init_template(const char* text, int length);
/// The installed plan's version stamp, empty when it has none. The text is a copy owned by
/// the calling thread, valid until its next call.
const char* dp_get_version_stamp();
/// Parses a plan and installs what parsed: 1 when it parsed without error (an empty text is a
/// success with no templates), 0 for a missing text or when errors were counted.
int ParseDialTemplate(const char* text);
/// Appends a template to the installed plan.
void AddDialTemplate(uint16_t line, const char* pattern, int32_t timeout, int32_t user_mode,
                     const char* rewrite, int32_t route_mode, const int32_t* tones, int32_t tone_count);
/// Removes every template.
void FreeDialTemplates();
/// The installed templates (a snapshot that stays valid while held).
std::shared_ptr<const dial_template_list_t> dp_get_templates();

/// Matches the text dialled so far on the line. Outputs may be null and are written only when
/// the match decides them, so callers preset them: timeout (seconds, in: the caller's default),
/// rewrite (capacity rewrite_length, always terminated), route (dp_route_mode_t), tone.
dp_match_result_t MatchDialTemplate(const char* dialled, uint16_t line, int* timeout, char* rewrite,
                                    int rewrite_length, int* route, int* tone);

/// True for a key that completes a "." of a pattern: a digit, "*", "+", and "#" unless "#"
/// ends dialling (no call-control server).
bool isDialedDigit(char key);

/// The "dialplan" show command: the stamp and every template.
int show_dialplan_cmd(int argc, const char* argv[]);
void InitDialPlan();
