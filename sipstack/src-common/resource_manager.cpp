// Resource-manager bitmaps.

#include "sipstack/src-common/resource_manager.h"

#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"

namespace {
constexpr int kBitsPerWord = 32;

bool check(resource_manager_t* rm, const char* fname) {
  if (!rm) {
    err_msg("PLAT_COMMON : %s : null resource manager received.\n", fname);
    return false;
  }
  return true;
}
}  // namespace

resource_manager_t* rm_create(int16_t max_element) {
  static const char fname[] = "rm_create";
  if (max_element < 0) {
    err_msg("PLAT_COMMON : %s : invalid max element %d received.\n", fname, max_element);
    return nullptr;
  }
  auto* rm = static_cast<resource_manager_t*>(zpr_calloc(1, sizeof(resource_manager_t)));
  if (!rm) {
    err_msg("PLAT_COMMON : %s : unable to allocate resource manager.\n", fname);
    return nullptr;
  }
  rm->max_element = max_element;
  rm->max_map = static_cast<int16_t>(max_element / kBitsPerWord + 1);
  rm->table = static_cast<uint32_t*>(zpr_calloc(static_cast<size_t>(rm->max_map), sizeof(uint32_t)));
  if (!rm->table) {
    err_msg("PLAT_COMMON : %s : unable to allocate resource manager.\n", fname);
    zpr_free(rm);
    return nullptr;
  }
  return rm;
}

void rm_destroy(resource_manager_t* rm) {
  if (!check(rm, "rm_destroy")) return;
  zpr_free(rm->table);
  zpr_free(rm);
}

void rm_set_element(resource_manager_t* rm, int16_t element) {
  static const char fname[] = "rm_set_element";
  if (!check(rm, fname)) return;
  if (element < 0 || element >= rm->max_element) {
    err_msg("PLAT_COMMON : %s : element value %d invalid. Max value %d.\n", fname, element, rm->max_element - 1);
    return;
  }
  rm->table[element / kBitsPerWord] |= 1u << (element % kBitsPerWord);
}

void rm_clear_element(resource_manager_t* rm, int16_t element) {
  static const char fname[] = "rm_clear_element";
  if (!check(rm, fname)) return;
  if (element < 0 || element >= rm->max_element) {
    err_msg("PLAT_COMMON : %s : element value %d invalid. Max value is %d.\n", fname, element, rm->max_element - 1);
    return;
  }
  rm->table[element / kBitsPerWord] &= ~(1u << (element % kBitsPerWord));
}

boolean rm_is_element_set(resource_manager_t* rm, int16_t element) {
  static const char fname[] = "rm_is_element_set";
  if (!check(rm, fname)) return FALSE;
  if (element < 0 || element >= rm->max_element) {
    err_msg("PLAT_COMMON : %s : element value %d invalid. Max value %d.\n", fname, element, rm->max_element - 1);
    return FALSE;
  }
  return (rm->table[element / kBitsPerWord] & (1u << (element % kBitsPerWord))) != 0;
}

void rm_clear_all_elements(resource_manager_t* rm) {
  if (!check(rm, "rm_clear_all_elements")) return;
  for (int16_t word = 0; word < rm->max_map; ++word) rm->table[word] = 0;
}

int16_t rm_get_free_element(resource_manager_t* rm) {
  if (!check(rm, "rm_get_free_element")) return -1;
  for (int16_t word = 0; word < rm->max_map; ++word) {
    if (rm->table[word] == 0xFFFFFFFFu) continue;
    for (int bit = 0; bit < kBitsPerWord; ++bit) {
      int element = word * kBitsPerWord + bit;
      if (element >= rm->max_element) return -1;
      if (!(rm->table[word] & (1u << bit))) {
        rm->table[word] |= 1u << bit;
        return static_cast<int16_t>(element);
      }
    }
  }
  return -1;
}

void rm_show(resource_manager_t* rm) {
  if (!check(rm, "rm_show")) return;
  for (int element = 0; element < rm->max_element; ++element) {
    if (rm->table[element / kBitsPerWord] & (1u << (element % kBitsPerWord))) {
      buginf("TOVAK-%s: %s: rm map: %d\n", "RM", "rm_show", element);
    }
  }
}
