// Phrase localisation and the external-number mask.

#include "sipstack/ccapp/ccapp_localize.h"

#include <cctype>
#include <cstring>
#include <string>

#include "sipstack/ccapp/ccapi_host.h"
#include "sipstack/common/plat_api.h"
#include "sipstack/common/zpr_debug.h"

namespace {

constexpr const char kModule[] = "SIP_CC_PROV";
constexpr size_t kMaxLocalized = 255;
constexpr int kNoStringId = 15;

constexpr unsigned char kPhraseEscape = 0x80;  // phrase index = next byte + 100
constexpr unsigned char kPhraseEscapeLow = 0x1E;  // phrase index = next byte

// Phrases that also put a status text in the log.
int status_phrase_of(int phrase) {
  switch (phrase) {
    case 36: return 1173;
    case 139: return 1235;
    case 148: return 1170;
    case 149: return 1169;
    case 155: return 1168;
    case 166: return 166;
    case 174: return 1236;
    case 187: return 1167;
    case 196: return 1166;
    default: return 0;
  }
}

// The status-string id a phrase stands for (15: none).
int string_id_of(int phrase) {
  static const struct {
    int phrase;
    int id;
  } table[] = {{172, 1}, {9, 2},   {195, 3},  {103, 4}, {35, 5},   {124, 6},  {119, 7},
               {122, 8}, {123, 9}, {41, 10},  {80, 11}, {39, 12},  {135, 13}, {70, 14}};
  for (const auto& entry : table) {
    if (entry.phrase == phrase) return entry.id;
  }
  return kNoStringId;
}

}  // namespace

string_t ccsnap_EscapeStrToLocaleStr(string_t old, const char* text, int* string_id) {
  static const char fname[] = "ccsnap_EscapeStrToLocaleStr";
  if (old) strlib_free(old);
  if (!text) {
    if (g_CCAppDebug) {
      buginf("TOVAK-%s: %s: Source string is NULL.  Nothing to localize so returning.\n", kModule, fname);
    }
    return strlib_empty();
  }
  if (!text[0]) {
    if (g_CCAppDebug) {
      buginf("TOVAK-%s: %s: Source string is empty.  Nothing to localize, so returning.\n", kModule, fname);
    }
    return strlib_empty();
  }
  int id = kNoStringId;
  bool trim = false;
  std::string result;
  for (size_t i = 0; text[i];) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte != kPhraseEscape && byte != kPhraseEscapeLow) {
      if (result.size() < kMaxLocalized) result.push_back(text[i]);
      ++i;
      continue;
    }
    // An escape without its index byte ends the text: nothing past the terminator is read.
    if (!text[i + 1]) break;
    auto index_byte = static_cast<unsigned char>(text[i + 1]);
    int phrase = byte == kPhraseEscape ? index_byte + 100 : index_byte;
    char phrase_text[kMaxLocalized + 1] = "";
    if (platGetPhraseText(phrase, phrase_text, kMaxLocalized) != 0) {
      if (g_CCAppDebug) buginf("TOVAK-%s: %s: conversion failed for %d\n", kModule, fname, phrase);
      return strlib_empty();
    }
    phrase_text[kMaxLocalized] = '\0';
    if (int status = status_phrase_of(phrase)) {
      char status_text[kMaxLocalized + 1] = "";
      if (platGetPhraseText(status, status_text, kMaxLocalized) == 0) platLogStatusMessage(status_text);
    }
    if (id == kNoStringId) {
      id = string_id_of(phrase);
      if (phrase == 39 || phrase == 70) trim = true;
    }
    size_t room = kMaxLocalized - result.size();
    result.append(phrase_text, strnlen(phrase_text, room));
    i += 2;
  }
  if (trim && !result.empty() && isspace(static_cast<unsigned char>(result[0]))) result.erase(0, 1);
  if (string_id) *string_id = id;
  if (g_CCAppDebug) {
    buginf("TOVAK-%s: %s: Localized string: [%s].  (status_index=[%d].  stringId enum=[%d])\n", kModule, fname,
           result.c_str(), id, id);
  }
  if (result.empty()) return strlib_empty();
  string_t made = strlib_malloc(result.c_str(), static_cast<int>(result.size()), __FILE__, __LINE__);
  return made ? made : strlib_empty();
}

string_t CCAPI_ApplyTranslationMask(const char* number, const char* mask) {
  static const char fname[] = "CCAPI_ApplyTranslationMask";
  if (!number || !mask) return nullptr;
  size_t number_length = strlen(number);
  size_t mask_length = strlen(mask);
  if (number_length == 0 || mask_length == 0) {
    if (g_CCAppDebug) buginf("TOVAK-%s: %s: CCAPI_ApplyTranslationMask DN or mask has len=0\n", kModule, fname);
    return nullptr;
  }
  if (number_length + mask_length >= 100) {
    if (g_CCAppDebug) buginf("TOVAK-%s: %s: CCAPI_ApplyTranslationMask length overflow\n", kModule, fname);
    return nullptr;
  }
  for (const char* c = number; *c; ++c) {
    if (isalpha(static_cast<unsigned char>(*c))) return nullptr;
  }
  std::string padded_number(number);
  std::string padded_mask(mask);
  if (number_length < mask_length) padded_number.insert(0, mask_length - number_length, '?');
  if (mask_length < number_length) padded_mask.insert(0, number_length - mask_length, '%');
  std::string result;
  for (size_t i = 0; i < padded_mask.size(); ++i) {
    if (padded_mask[i] == 'X') {
      result.push_back(padded_number[i]);
    } else if (padded_mask[i] != '%') {
      result.push_back(padded_mask[i]);
    }
  }
  return strlib_malloc(result.c_str(), static_cast<int>(result.size()), __FILE__, __LINE__);
}
