// Access to the configuration store by id, by text and per line, and its diagnostics.

#include <cstdio>
#include <cstring>
#include <mutex>
#include <shared_mutex>

#include "sipstack/common/plat_api.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/src-common/config.h"

namespace {

// Guards the live block: readers copy under a shared hold; writes to the live block and the
// replacement of the whole block hold it exclusively.
std::shared_mutex live_block_lock;

constexpr int kPrintBufferSize = 512;

bool valid_id(int id, const char* fname) {
  if (id < 0 || id > MAX_CONFIG_ID) {
    err_msg("CFG : %s : Invalid ID: %d\n", fname, id);
    return false;
  }
  return true;
}

bool name_is_secret(const char* name) {
  return name && (strstr(name, "Passwd") || strstr(name, "Password") || strstr(name, "AuthName"));
}

}  // namespace

boolean config_is_secret(int id) {
  if (id >= CFGID_LINE_AuthName && id < CFGID_LINE_Passwd + MAX_CONFIG_LINES) return TRUE;
  if (id < 0 || id > MAX_CONFIG_ID) return FALSE;
  return name_is_secret(prot_cfg_table[id].name);
}

void config_get_value(int id, void* destination, int length) {
  static const char fname[] = "config_get_value";
  if (!valid_id(id, fname)) return;
  const var_t* row = &prot_cfg_table[id];
  if (length < 0 || static_cast<uint32_t>(length) != row->size) {
    err_msg("CFG : %s : %s size error\n", fname, row->name ? row->name : "");
    return;
  }
  if (!destination) return;
  {
    std::shared_lock<std::shared_mutex> hold(live_block_lock);
    if (!prot_cfg_block) return;
    memcpy(destination, static_cast<const uint8_t*>(prot_cfg_block) + row->offset, row->size);
  }
  if (ConfigDebug) print_config_value(id, "Get Val", row->name, destination, length);
}

void config_set_value(void* block, int id, const void* source, int length) {
  static const char fname[] = "config_set_value";
  if (!block) {
    err_msg("CFG : %s : cfg_block is null\n", fname);
    return;
  }
  if (!valid_id(id, fname)) return;
  const var_t* row = &prot_cfg_table[id];
  if (length < 0 || static_cast<uint32_t>(length) != row->size) {
    err_msg("CFG : %s :  %s size error entry size=%d, len=%d\n", fname, row->name ? row->name : "",
            static_cast<int>(row->size), length);
    return;
  }
  if (!source) return;
  if (block == prot_cfg_block) {
    std::unique_lock<std::shared_mutex> hold(live_block_lock);
    memcpy(static_cast<uint8_t*>(block) + row->offset, source, row->size);
  } else {
    memcpy(static_cast<uint8_t*>(block) + row->offset, source, row->size);
  }
  if (ConfigDebug) print_config_value(id, "Set Val", row->name, source, length);
}

void config_get_string(int id, char* text, int capacity) {
  static const char fname[] = "config_get_string";
  if (text && capacity > 0) text[0] = '\0';
  if (!valid_id(id, fname)) return;
  const var_t* row = &prot_cfg_table[id];
  if (capacity < 0 || row->size > static_cast<uint32_t>(capacity)) {
    err_msg("CFG : %s : insufficient buffer: %d\n", fname, id);
    return;
  }
  if (!row->print) {
    err_msg("CFG : %s : Print function is null\n", fname);
    return;
  }
  if (!text) return;
  {
    std::shared_lock<std::shared_mutex> hold(live_block_lock);
    if (!prot_cfg_block) return;
    row->print(prot_cfg_block, row, text, capacity);
  }
  if (ConfigDebug && !config_is_secret(id)) {
    buginf("TOVAK-%s: %s: CFGID %d: get str: %s = %s\n", "CONFIG_API", fname, id, row->name, text);
  }
}

void config_set_string(void* block, int id, const char* text) {
  static const char fname[] = "config_set_string";
  if (!block) {
    err_msg("CFG : %s : cfg_block is null\n", fname);
    return;
  }
  if (!valid_id(id, fname)) return;
  const var_t* row = &prot_cfg_table[id];
  if (!row->parse) {
    err_msg("CFG : %s : Parse function is null\n", fname);
    return;
  }
  int result;
  if (block == prot_cfg_block) {
    std::unique_lock<std::shared_mutex> hold(live_block_lock);
    result = row->parse(block, row, text);
  } else {
    result = row->parse(block, row, text);
  }
  bool secret = config_is_secret(id);
  if (result != 0) {
    err_msg("CFG : %s : Parse function failed. ID: %d %s:%s\n", fname, id, row->name,
            secret ? CFG_MASKED_TEXT : (text ? text : ""));
    return;
  }
  if (ConfigDebug && !secret) {
    buginf("TOVAK-%s: %s: CFGID %d: %s set str to %s\n", "CONFIG_API", fname, id, row->name, text ? text : "");
  }
}

void config_get_line_value(int base_id, void* destination, int length, int line) {
  if (destination && length > 0) memset(destination, 0, static_cast<size_t>(length));
  if (line < 1 || line > MAX_CONFIG_LINES) {
    err_msg("CFG : %s : ID=%d- line %d out of range\n", "config_get_line_id", base_id, line);
    return;
  }
  config_get_value(base_id + line - 1, destination, length);
}

void config_get_line_string(int base_id, char* text, int line, int capacity) {
  if (text && capacity > 0) text[0] = '\0';
  if (line < 1 || line > MAX_CONFIG_LINES) {
    err_msg("CFG : %s : ID=%d- line %d out of range\n", "config_get_line_id", base_id, line);
    return;
  }
  config_get_string(base_id + line - 1, text, capacity);
}

void config_replace_live_block(const void* block) {
  if (!block) return;
  std::unique_lock<std::shared_mutex> hold(live_block_lock);
  if (prot_cfg_block) memcpy(prot_cfg_block, block, prot_cfg_block_size());
}

void get_printable_cfg(int id, char* buffer, int capacity) {
  if (!buffer || capacity <= 0) return;
  buffer[0] = '\0';
  if (id < 0 || id > MAX_CONFIG_ID) return;
  if (config_is_secret(id)) {
    sstrncpy(buffer, CFG_MASKED_TEXT, static_cast<size_t>(capacity));
    return;
  }
  const var_t* row = &prot_cfg_table[id];
  if (row->print) {
    std::shared_lock<std::shared_mutex> hold(live_block_lock);
    if (prot_cfg_block) row->print(prot_cfg_block, row, buffer, capacity);
  }
  if (buffer[0] == '\0') sstrncpy(buffer, "EMPTY", static_cast<size_t>(capacity));
}

void print_config_value(int id, const char* label, const char* name, const void* value, int kind) {
  static const char fname[] = "print_config_value";
  if (kind > 128) {
    err_msg("CFG : %s : cfg_id = %d length too long -> %d\n", fname, id, kind);
    return;
  }
  if (!ConfigDebug) return;
  if (kind == 4 || kind == 2 || kind == 1) {
    long number = 0;
    if (kind == 4) {
      int32_t v;
      memcpy(&v, value, 4);
      number = v;
    } else if (kind == 2) {
      int16_t v;
      memcpy(&v, value, 2);
      number = v;
    } else {
      number = *static_cast<const int8_t*>(value);
    }
    if (config_is_secret(id)) {
      buginf("TOVAK-%s: %s: CFGID %d: %s: %s = %s\n", "CONFIG_API", fname, id, label, name, CFG_MASKED_TEXT);
    } else {
      buginf("TOVAK-%s: %s: CFGID %d: %s: %s = %ld\n", "CONFIG_API", fname, id, label, name, number);
    }
    return;
  }
  char text[129];
  get_printable_cfg(id, text, kind > 0 ? kind + 1 : 1);
  buginf("TOVAK-%s: %s: CFGID %d: %s: %s = %s\n", "CONFIG_API", fname, id, label, name, text);
}

int show_config_cmd(int, const char*[]) {
  debugif_printf("\n------ Current *Cache* Configuration ------\n");
  char value[kPrintBufferSize];
  for (int id = 0; id < CFGID_DEVICE_KEY_COUNT; ++id) {
    get_printable_cfg(id, value, sizeof(value));
    debugif_printf("%s : %s\n", prot_cfg_table[id].name, value);
  }
  static const int line_bases[] = {
      CFGID_LINE_Feat,        CFGID_LINE_Index,        CFGID_LINE_Name,       CFGID_LINE_AuthName,
      CFGID_LINE_Passwd,      CFGID_LINE_DisplayName,  CFGID_LINE_Contact,    CFGID_LINE_ProxyAddr,
      CFGID_LINE_ProxyPort,   CFGID_LINE_MNC,          CFGID_LINE_BT,         CFGID_LINE_Shared,
      CFGID_LINE_CfwdAll,     CFGID_LINE_speedDialNumber,
  };
  char header[kPrintBufferSize] = "line";
  for (int base : line_bases) {
    sstrncat(header, " | ", sizeof(header) - strlen(header));
    sstrncat(header, prot_cfg_table[base].name, sizeof(header) - strlen(header));
  }
  debugif_printf("%s\n", header);
  for (int line = 1; line <= MAX_CONFIG_LINES; ++line) {
    int32_t feature = 0;
    {
      std::shared_lock<std::shared_mutex> hold(live_block_lock);
      if (!prot_cfg_block) break;
      memcpy(&feature, static_cast<const uint8_t*>(prot_cfg_block) + prot_cfg_table[CFGID_LINE_Feat + line - 1].offset,
             sizeof(feature));
    }
    if (feature == 0) continue;
    char row[kPrintBufferSize * 2];
    snprintf(row, sizeof(row), "%d", line);
    for (int base : line_bases) {
      get_printable_cfg(base + line - 1, value, sizeof(value));
      sstrncat(row, " | ", sizeof(row) - strlen(row));
      sstrncat(row, value, sizeof(row) - strlen(row));
    }
    debugif_printf("%s\n", row);
  }
  return 0;
}
