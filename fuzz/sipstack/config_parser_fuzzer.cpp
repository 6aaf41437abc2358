// Feeds arbitrary documents to the device-configuration reader, alternately in set mode
// (builds and swaps in a new block) and compare mode (writes nothing), over one live block.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/sipstack/no_dns.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/config_parser.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  prot_cfg_block = zpr_calloc(1, prot_cfg_block_size());
  protCfgTblInit(prot_cfg_table, prot_cfg_block);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the mode; the rest is the document, cut at its first NUL as the
  // reader receives zero-terminated text.
  std::string document(reinterpret_cast<const char*>(data) + 1, size - 1);
  document.resize(strlen(document.c_str()));
  apply_config = (data[0] & 1) ? 1 : 0;
  apply_config_result = apply_config ? 0 : 2;
  config_parser_main(document.c_str(), TRUE);
  is_config_valid(document.c_str(), TRUE);
  apply_config = 0;
  apply_config_result = 2;
  return 0;
}
