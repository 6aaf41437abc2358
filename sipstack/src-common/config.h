#pragma once
// The stack's configuration store: one value block holding the device settings and the
// settings of 36 lines, and the table prot_cfg_table with one row per key id that says where
// the value lies in the block, how large it is, how its text is parsed and printed, and
// which name table an enumerated key uses.
//
// Readers copy values out by id (config_get_value, config_get_string, per line
// config_get_line_value / config_get_line_string). The live block is guarded by a
// reader-writer lock: a reader never sees a half-written value or a half-replaced block.
// Password keys (and line user names) never show their value in a log line.

#include <cstddef>
#include <cstdint>

#include "sipstack/common/zpr_ipaddr.h"
#include "sipstack/common/zpr_types.h"
#include "sipstack/src-common/config_ids.h"

/// One entry of a name table of an enumerated key; tables end with an entry without name.
typedef struct {
  const char* name;
  int32_t value;
} key_table_entry_t;

extern const key_table_entry_t codec_table[];
extern const key_table_entry_t dtmf_outofband_table[];
extern const key_table_entry_t user_info_table[];

struct var_s;
/// Text to value into the block: 0 success, nonzero failure (nothing stored).
typedef int (*cfg_parse_fn)(void* block, const struct var_s* row, const char* text);
/// Value in the block to text: the count written.
typedef int (*cfg_print_fn)(const void* block, const struct var_s* row, char* buffer, int size);

typedef struct var_s {
  const char* name;
  uint32_t offset;
  uint32_t size;
  cfg_parse_fn parse;
  cfg_print_fn print;
  const key_table_entry_t* keys;
} var_t;

/// Rows 0 to 1171 describe the ids; the last row is all zero.
extern var_t prot_cfg_table[MAX_CONFIG_ID + 2];
/// The live value block (allocated by the stack's creation, prot_cfg_block_size() bytes).
extern void* prot_cfg_block;

/// Bytes of a value block.
size_t prot_cfg_block_size();
/// Zeroes the block and fills the table's rows; logs and returns without a block.
void protCfgTblInit(var_t* table, void* block);
void config_init();

void config_get_value(int id, void* destination, int length);
void config_set_value(void* block, int id, const void* source, int length);
void config_get_string(int id, char* text, int capacity);
void config_set_string(void* block, int id, const char* text);
void config_get_line_value(int base_id, void* destination, int length, int line);
void config_get_line_string(int base_id, char* text, int line, int capacity);

/// Copies a complete work block over the live block in one step.
void config_replace_live_block(const void* block);

/// Text to address: 0 with type 1 (IPv4, network order) or 2 (IPv6), 1 with type 0.
int str2ip(const char* text, zpr_ip_addr_t* address);

/// Text form for diagnostics: credentials masked, "EMPTY" for an empty value.
void get_printable_cfg(int id, char* buffer, int capacity);
/// Debug line of a value under ConfigDebug (kind: 4, 2, 1 integer widths, else text).
void print_config_value(int id, const char* label, const char* name, const void* value, int kind);
int show_config_cmd(int argc, const char* argv[]);
/// True for keys whose value must never be shown (passwords and line user names).
boolean config_is_secret(int id);

#define CFG_MASKED_TEXT "**********"
#define CFG_UNPROVISIONED "UNPROVISIONED"

// The parse and print functions of the value kinds.
int cfgfile_parse_int(void* block, const var_t* row, const char* text);
int cfgfile_print_int(const void* block, const var_t* row, char* buffer, int size);
int cfgfile_parse_str(void* block, const var_t* row, const char* text);
int cfgfile_print_str(const void* block, const var_t* row, char* buffer, int size);
int cfgfile_parse_key(void* block, const var_t* row, const char* text);
int cfgfile_print_key(const void* block, const var_t* row, char* buffer, int size);
int cfgfile_parse_key_entry(void* block, const var_t* row, const char* text);
int cfgfile_print_key_entry(const void* block, const var_t* row, char* buffer, int size);
int cfgfile_parse_ip(void* block, const var_t* row, const char* text);
int cfgfile_print_ip(const void* block, const var_t* row, char* buffer, int size);
int cfgfile_print_mac(const void* block, const var_t* row, char* buffer, int size);
