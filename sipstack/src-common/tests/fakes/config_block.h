#pragma once
// Gives a test the store's live block, as the stack's creation does, and frees it after.

#include "sipstack/common/zpr_memory.h"
#include "sipstack/src-common/config.h"

class ConfigBlock {
 public:
  ConfigBlock() {
    prot_cfg_block = zpr_calloc(1, prot_cfg_block_size());
    protCfgTblInit(prot_cfg_table, prot_cfg_block);
  }
  ~ConfigBlock() {
    zpr_free(prot_cfg_block);
    prot_cfg_block = nullptr;
  }
  ConfigBlock(const ConfigBlock&) = delete;
  ConfigBlock& operator=(const ConfigBlock&) = delete;
};
