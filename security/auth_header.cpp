/*
 * Turns the tag-length-value header in front of a signed file into a table with one slot per known
 * tag. authValidateAndGetSigner walks the bytes, clears the items the version does not use, then
 * checks the compound lengths and the algorithm codes; the table is handed over only when all of
 * that has passed. authSaveFileEncInfo runs afterwards on that table and gathers the encryption
 * parameters into a flat record. Names, keys and hashes are not copied: table, signer and record
 * point into the caller's bytes, which must outlive them.
 */
#include "security/auth_header.h"

#include <cstring>

#include "security/sec_log.h"

namespace {

// These two steer only the log messages: a version above 1.1 is warned about and still parsed.
// What a version has to contain is decided in required().
const uint8_t kKnownMajor = 1;
const uint8_t kKnownMinor = 1;

// Maps a tag to its slot and closes the gap left by the padding tag 0x0d: 0x0c goes to 11, 0x0e to
// 12 and 0x1b to 25, the last of the 26 slots. Padding, 0x00 and tags above 0x1b give -1, which
// must be tested before it is used as an index.
int indexOf(uint8_t tag) {
  if (tag >= 0x01 && tag <= 0x0c) return tag - 1;
  if (tag >= 0x0e && tag <= 0x1b) return tag - 2;
  return -1;
}

// A level above 0 marks an item whose value is made of further items. The parser steps over just
// the tag and length of such an item, so its children come up next; a compound tag given level 0
// would have its children skipped as plain data.
uint8_t levelOf(uint8_t tag) {
  switch (tag) {
    case AUTH_TAG_SIGNER_ID:
    case AUTH_TAG_SIGNATURE_INFO:
    case AUTH_TAG_FILE_ENCR_INFO:
      return 1;
    case AUTH_TAG_SIG_ALG_INFO:
    case AUTH_TAG_ENCR_ALG_INFO:
    case AUTH_TAG_ENCR_KEY_INFO:
      return 2;
    default:
      return 0;
  }
}

// Leaves each slot with length 0 and no value, which is how a tag that never turned up in the file
// is recognised later.
void fillTemplate(TLVTab& table) {
  std::memset(&table, 0, sizeof(table));
  for (uint8_t tag = 0x01; tag <= 0x1b; ++tag) {
    const int i = indexOf(tag);
    if (i < 0) continue;
    table.entry[i].tag = tag;
    table.entry[i].level = levelOf(tag);
  }
}

// Needs a tag that has a slot: for 0x0d or an unknown tag indexOf gives -1 and the reference would
// lie before the array.
TLVEntry& at(TLVTab& table, uint8_t tag) { return table.entry[indexOf(tag)]; }
uint16_t len(TLVTab& table, uint8_t tag) { return at(table, tag).length; }
// A missing item also reads as 0, which is a real code for some tags (RSA, the 512-bit modulus).
// The algorithm checks therefore rely on the loop over required items having run first.
uint8_t byteValue(TLVTab& table, uint8_t tag) {
  const TLVEntry& e = at(table, tag);
  return (e.value != nullptr && e.length >= 1) ? e.value[0] : 0;
}

// The order of the tests matters. Versions 1.0 to 1.2 are settled by tag number alone, so the
// tests on encryption and key usage are reached only by other versions. A 2.0 header without
// file-encr-info needs 0x0f but not 0x10; one with it and key usage 1 needs 0x18 but not 0x19.
bool required(uint8_t tag, uint8_t major, uint8_t minor, bool encryptionInfo, uint8_t keyUsage) {
  if (tag == AUTH_TAG_PADDING) return false;
  if (major == 1 && minor <= 1) return tag <= AUTH_TAG_FILE_NAME;
  if (major == 1 && minor == 2) return tag <= AUTH_TAG_V12_ELEMENT;
  if (tag >= AUTH_TAG_FILE_ENCR_INFO && major >= 2 && !encryptionInfo) return false;
  if (tag == AUTH_TAG_ENCRYPTED_KEY && keyUsage == 1) return false;
  return true;
}

}  // namespace

const TLVEntry* tlvEntry(const TLVTab* table, uint8_t tag) {
  const int i = indexOf(tag);
  return (table == nullptr || i < 0) ? nullptr : &table->entry[i];
}

int authValidateAndGetSigner(const uint8_t* bytes, uint32_t size, SecSigner* signer, TLVTab* out) {
  if (bytes == nullptr || signer == nullptr || out == nullptr) {
    SEC_ERR("AUTH: invalid arg(s)\n");
    return SEC_AUTH_INVALID_ARGS;
  }
  if (size < AUTH_MIN_FILE_SIZE) {
    SEC_ERR("AUTH: file too small (%d bytes), need >= %d bytes\n", static_cast<int>(size), AUTH_MIN_FILE_SIZE);
    return SEC_AUTH_TOO_SMALL;
  }
  // Filled locally and copied to the caller's table at the very end, so a failure leaves that
  // table untouched. The signer is written during the walk and can be partly filled when an error
  // is returned.
  TLVTab table;
  fillTemplate(table);
  uint32_t pos = 0;
  uint32_t consumed = 0;
  int known = 0;
  int item = 0;
  bool haveHeaderLength = false;
  uint32_t headerLength = 0;
  for (;;) {
    // known counts items with a recognised tag, repeats included. The other ways out of the loop
    // are a used-up header length, the padding tag and an error.
    if (known == AUTH_TLV_COUNT) break;
    if (haveHeaderLength && consumed >= headerLength) {
      SEC_WARN("AUTH: early exit from parser loop; old version header?\n");
      break;
    }
    ++item;
    if (pos >= size) {
      SEC_ERR("AUTH: buf overrun at 'T' of TLV %d\n", item);
      return SEC_AUTH_MALFORMED;
    }
    const uint8_t tag = bytes[pos];
    if ((item == 1 && tag != AUTH_TAG_VERSION) || (item == 2 && tag != AUTH_TAG_HEADER_LENGTH)) {
      SEC_ERR("AUTH: TLV %d has 'T' 0x%02x, must be 0x%02x\n", item, tag,
              item == 1 ? AUTH_TAG_VERSION : AUTH_TAG_HEADER_LENGTH);
      return SEC_AUTH_BAD_HEADER_START;
    }
    if (tag == AUTH_TAG_PADDING) {
      SEC_INFO("AUTH: start of pad ('T' 0x0d) at TLV %d\n", item);
      break;
    }
    // pos is below size here, so the subtraction cannot wrap. Comparing what is left, instead of
    // adding to pos, keeps the test right for large positions too; the value test below works the
    // same way.
    if (size - pos < 3) {
      SEC_ERR("AUTH: buf overrun at 'L' of TLV %d ('T' 0x%02x)\n", item, tag);
      return SEC_AUTH_MALFORMED;
    }
    const uint16_t length = static_cast<uint16_t>((bytes[pos + 1] << 8) | bytes[pos + 2]);
    if (size - pos - 3 < length) {
      SEC_ERR("AUTH: buf overrun at 'V' of TLV %d ('T' 0x%02x, 'L' %d)\n", item, tag, length);
      return SEC_AUTH_MALFORMED;
    }
    const int index = indexOf(tag);
    // Padding has already ended the loop, so this is tag 0x00 or one above 0x1b. It is stepped
    // over whole and not counted in known, so it does not shift the signer positions used below.
    if (index < 0) {
      SEC_WARN("AUTH: got TLV %d with unknown 'T' <0x%02x>\n", item, tag);
      SEC_WARN("AUTH: skipping %d byte 'V' of unknown 'T' <0x%02x>\n", length, tag);
      pos += 3u + length;
      consumed += 3u + length;
      continue;
    }
    ++known;
    // A repeated tag lands in the same slot and replaces the earlier length.
    TLVEntry& entry = table.entry[index];
    entry.length = length;
    const uint8_t* value = bytes + pos + 3;
    // A plain item is passed together with its value, a compound one only with its 3 leading
    // bytes, so the next turn reads its first child. After two-byte version and header length
    // items, signer-id starts at offset 10 and the walk goes on at 13 with the signer name.
    if (entry.level == 0) {
      entry.value = length ? value : nullptr;
      pos += 3u + length;
      consumed += 3u + length;
    } else {
      pos += 3;
      consumed += 3;
    }
    // The signer's fields are picked by position among the known items: with 0x01 to 0x06 in
    // order, the fourth is the name, the fifth the serial number and the sixth the issuer.
    if (known == 4) {
      signer->name = value;
      signer->nameLength = length;
    } else if (known == 5) {
      signer->serial = value;
      signer->serialLength = length;
    } else if (known == 6) {
      signer->issuer = value;
      signer->issuerLength = length;
    }
    if (tag == AUTH_TAG_HEADER_LENGTH && length >= 2) {
      headerLength = static_cast<uint32_t>((value[0] << 8) | value[1]);
      haveHeaderLength = true;
      if (headerLength % 4 != 0) {
        SEC_ERR("AUTH: %d byte hdr not ending at 32-bit boundary\n", static_cast<int>(headerLength));
        return SEC_AUTH_BAD_HEADER_START;
      }
      // The payload starts at the header length: a header that claims more than the file
      // holds would make every later step read past the data.
      if (headerLength > size) {
        SEC_ERR("AUTH: %d byte hdr is longer than the %d bytes given\n", static_cast<int>(headerLength),
                static_cast<int>(size));
        return SEC_AUTH_MALFORMED;
      }
    }
  }

  // A version item shorter than 2 bytes counts as version 0.0, for which required() asks for the
  // encryption items as well.
  const TLVEntry& versionItem = at(table, AUTH_TAG_VERSION);
  const uint8_t major = (versionItem.value && versionItem.length >= 2) ? versionItem.value[0] : 0;
  const uint8_t minor = (versionItem.value && versionItem.length >= 2) ? versionItem.value[1] : 0;
  if (major > kKnownMajor || (major == kKnownMajor && minor > kKnownMinor)) {
    SEC_WARN("AUTH: hdr ver %d.%d (knows only upto %d.%d)\n", major, minor, kKnownMajor, kKnownMinor);
  } else if (major < kKnownMajor || (major == kKnownMajor && minor < kKnownMinor)) {
    SEC_INFO("AUTH: hdr ver %d.%d (knows upto %d.%d)\n", major, minor, kKnownMajor, kKnownMinor);
  }
  if (haveHeaderLength && consumed != headerLength)
    SEC_INFO("AUTH: skipping %d trail bytes (pad and/or unknown TLVs)\n",
             static_cast<int>(headerLength) - static_cast<int>(consumed));

  // Both are read before the loop below, which clears entries and would change the answers partway
  // through. A compound item has no value pointer, so its presence is told by its length.
  const bool encryptionInfo = len(table, AUTH_TAG_FILE_ENCR_INFO) != 0;
  const uint8_t keyUsage = byteValue(table, AUTH_TAG_KEY_USAGE);
  for (uint8_t tag = 0x01; tag <= 0x1b; ++tag) {
    if (indexOf(tag) < 0) continue;
    TLVEntry& entry = at(table, tag);
    // Clearing reaches beyond this function: a 1.1 header that carries 0x10 loses it here, so
    // authSaveFileEncInfo then reports the file as not encrypted.
    if (!required(tag, major, minor, encryptionInfo, keyUsage)) {
      // Items the version does not call for are not used, even when the file carries them.
      entry.length = 0;
      entry.value = nullptr;
      continue;
    }
    if (entry.length == 0) {
      SEC_ERR("AUTH: TLV with Tag 0x%02x has no Length set\n", tag);
      return SEC_AUTH_MALFORMED;
    }
    // Compound items have no value pointer by design, so just plain ones are tested for it. After
    // this loop a required plain item has at least one byte to read.
    if (entry.level == 0 && entry.value == nullptr) {
      SEC_ERR("AUTH: TLV with Tag 0x%02x has no Value set\n", tag);
      return SEC_AUTH_MALFORMED;
    }
  }

  // The 9 is the tag and length bytes of three children: a 20-byte name, an 8-byte serial number
  // and a 30-byte issuer need a length of 67.
  if (len(table, AUTH_TAG_SIGNER_ID) !=
      len(table, AUTH_TAG_SIGNER_NAME) + len(table, AUTH_TAG_SERIAL_NUMBER) + len(table, AUTH_TAG_ISSUER_NAME) + 9) {
    SEC_ERR("AUTH: 'signer-id' compound item has wrong length\n");
    return SEC_AUTH_MALFORMED;
  }
  if (len(table, AUTH_TAG_SIG_ALG_INFO) != len(table, AUTH_TAG_SIGNING_ALGORITHM) + len(table, AUTH_TAG_MODULUS_SIZE) + 6) {
    SEC_ERR("AUTH: 'sig-alg-info' compound item has wrong length\n");
    return SEC_AUTH_MALFORMED;
  }
  // A nested compound counts with its own length, which already includes its children's leading
  // bytes. With one-byte codes sig-alg-info is 1 + 1 + 6 = 8 and signature-info is 1 + 8 + 6 = 15.
  if (len(table, AUTH_TAG_SIGNATURE_INFO) != len(table, AUTH_TAG_DIGEST_ALGORITHM) + len(table, AUTH_TAG_SIG_ALG_INFO) + 6) {
    SEC_ERR("AUTH: 'signature-info' compound item has wrong length\n");
    return SEC_AUTH_MALFORMED;
  }
  if (major >= 2 && len(table, AUTH_TAG_FILE_ENCR_INFO) != 0) {
    if (len(table, AUTH_TAG_FILE_ENCR_INFO) != len(table, AUTH_TAG_ENCR_ALG_INFO) + len(table, AUTH_TAG_ENCR_KEY_INFO) +
                                                   len(table, AUTH_TAG_CONTENT_DIGEST_ALGORITHM) +
                                                   len(table, AUTH_TAG_CONTENT_HASH) + 12) {
      SEC_ERR("AUTH: 'file-encr-info' compound item has wrong length");
      return SEC_AUTH_MALFORMED;
    }
    if (len(table, AUTH_TAG_ENCR_ALG_INFO) !=
        len(table, AUTH_TAG_ENCRYPTION_ALGORITHM) + len(table, AUTH_TAG_IV) + len(table, AUTH_TAG_PAD_LENGTH) + 9) {
      SEC_ERR("AUTH: 'encr-alg-info' compound item has wrong length");
      return SEC_AUTH_MALFORMED;
    }
    const unsigned keyInfo3 = len(table, AUTH_TAG_KEY_USAGE) + len(table, AUTH_TAG_KEY_SIZE) + len(table, AUTH_TAG_KEY_SOURCE);
    // With key usage 1 the encrypted key is absent, leaving three children and 9 extra bytes. With
    // usage 0 there are four: 1 + 2 + 1 + 256 + 12 = 272 for a 256-byte wrapped key.
    if (keyUsage == 1 && len(table, AUTH_TAG_ENCR_KEY_INFO) != keyInfo3 + 9) {
      SEC_ERR("AUTH: 'encr-key-info' compound item has wrong length\n");
      return SEC_AUTH_MALFORMED;
    }
    if (keyUsage == 0 && len(table, AUTH_TAG_ENCR_KEY_INFO) != keyInfo3 + len(table, AUTH_TAG_ENCRYPTED_KEY) + 12) {
      SEC_ERR("AUTH: 'encr-key-info' compound item has wrong length");
      return SEC_AUTH_MALFORMED;
    }
  }

  const uint8_t digestAlgorithm = byteValue(table, AUTH_TAG_DIGEST_ALGORITHM);
  if (digestAlgorithm != 1) {
    SEC_ERR("AUTH: unsupported dgst alg %d (not SHA1)\n", digestAlgorithm);
    return SEC_AUTH_DIGEST_ALGORITHM;
  }
  const uint8_t signingAlgorithm = byteValue(table, AUTH_TAG_SIGNING_ALGORITHM);
  if (signingAlgorithm != 0) {
    SEC_ERR("AUTH: unsupported signing alg %d (not RSA)\n", signingAlgorithm);
    return SEC_AUTH_SIGNING_ALGORITHM;
  }
  const uint8_t modulusCode = byteValue(table, AUTH_TAG_MODULUS_SIZE);
  if (modulusCode >= 4) {
    SEC_ERR("AUTH: invalid mod len %d\n", modulusCode);
    return SEC_AUTH_MODULUS_SIZE;
  }
  if (modulusCode == 3) {
    SEC_ERR("AUTH: keys larger than 2048 bits not supported\n");
    return SEC_AUTH_MODULUS_SIZE;
  }
  // Code 0 gives 64 bytes, 1 gives 128 and 2 gives 256. The extra byte allowed below is the
  // leading zero that authDecryptSignature strips.
  const unsigned modulusBytes = 64u << modulusCode;
  const unsigned signatureLength = len(table, AUTH_TAG_SIGNATURE);
  if (signatureLength != modulusBytes && signatureLength != modulusBytes + 1) {
    SEC_ERR("AUTH: bad sig len (%d byte) for mod len of %d byte\n", signatureLength, modulusBytes);
    return SEC_AUTH_MALFORMED;
  }
  *out = table;
  return SEC_AUTH_SUCCESS;
}

// The record is zeroed before the table is looked at, so it is well defined on failure too.
// Expects a table that authValidateAndGetSigner has filled.
int authSaveFileEncInfo(const TLVTab* table, FileEncInfo* info) {
  if (info == nullptr) return SEC_AUTH_INVALID_ARGS;
  std::memset(info, 0, sizeof(*info));
  if (table == nullptr) {
    SEC_INFO("saveFileEncInfo(): NULL tlv table!\n");
    return SEC_AUTH_INVALID_ARGS;
  }
  // tlvEntry gives null only for a null table, ruled out above, or a tag without a slot, and none
  // of those is asked for here.
  auto entry = [&](uint8_t tag) -> const TLVEntry& { return *tlvEntry(table, tag); };
  const TLVEntry& headerLength = entry(AUTH_TAG_HEADER_LENGTH);
  if (headerLength.value && headerLength.length >= 2)
    info->headerLength = static_cast<uint32_t>((headerLength.value[0] << 8) | headerLength.value[1]);
  const TLVEntry& version = entry(AUTH_TAG_VERSION);
  if (version.value && version.length >= 2) {
    info->versionMajor = version.value[0];
    info->versionMinor = version.value[1];
  }
  info->fileName = entry(AUTH_TAG_FILE_NAME).value;
  info->fileNameLength = entry(AUTH_TAG_FILE_NAME).length;
  if (entry(AUTH_TAG_FILE_ENCR_INFO).length == 0) return SEC_AUTH_SUCCESS;

  info->encrypted = 1;
  info->checkDigest = 1;
  // Takes back the encrypted mark set above but leaves the fields copied so far, so callers must
  // go by the result and not by single fields.
  auto missing = [&](const char* message, int result) {
    SEC_INFO("%s", message);
    info->encrypted = 0;
    return result;
  };
  const TLVEntry& algorithm = entry(AUTH_TAG_ENCRYPTION_ALGORITHM);
  if (algorithm.value == nullptr) return missing("saveFileEncInfo(): NULL enc alg!\n", SEC_AUTH_ENCRYPTION_ALGORITHM);
  info->encryptionAlgorithm = algorithm.value[0];
  info->iv = entry(AUTH_TAG_IV).value;
  info->ivLength = entry(AUTH_TAG_IV).length;
  const TLVEntry& pad = entry(AUTH_TAG_PAD_LENGTH);
  if (pad.length > 4) {
    SEC_INFO("saveFileEncInfo(): 'L' of padlen element too big, %d\n", pad.length);
    info->encrypted = 0;
    return SEC_AUTH_PAD_LENGTH;
  }
  // Big-endian, one byte per turn: 0x00 0x10 gives 16. The limit of 4 bytes keeps the sum within
  // 32 bits, and an absent item leaves 0.
  for (unsigned i = 0; i < pad.length && pad.value; ++i) info->padLength = (info->padLength << 8) | pad.value[i];
  const TLVEntry& usage = entry(AUTH_TAG_KEY_USAGE);
  if (usage.value == nullptr) return missing("saveFileEncInfo(): NULL key usage!\n", SEC_AUTH_KEY_USAGE);
  info->keyUsage = usage.value[0];
  const TLVEntry& keySize = entry(AUTH_TAG_KEY_SIZE);
  if (keySize.length != 2 || keySize.value == nullptr) {
    SEC_INFO("saveFileEncInfo(): 'L' of key-size element != 2 (got %d)\n", keySize.length);
    info->encrypted = 0;
    return SEC_AUTH_KEY_SIZE;
  }
  info->keySize = static_cast<uint16_t>((keySize.value[0] << 8) | keySize.value[1]);
  const TLVEntry& source = entry(AUTH_TAG_KEY_SOURCE);
  if (source.value == nullptr) return missing("saveFileEncInfo(): NULL key src!\n", SEC_AUTH_KEY_SOURCE);
  info->keySource = source.value[0];
  info->encryptedKey = entry(AUTH_TAG_ENCRYPTED_KEY).value;
  info->encryptedKeyLength = entry(AUTH_TAG_ENCRYPTED_KEY).length;
  const TLVEntry& digest = entry(AUTH_TAG_CONTENT_DIGEST_ALGORITHM);
  if (digest.value == nullptr) return missing("saveFileEncInfo(): NULL dgst alg!\n", SEC_AUTH_DIGEST_ALGORITHM);
  info->contentDigestAlgorithm = digest.value[0];
  info->contentHash = entry(AUTH_TAG_CONTENT_HASH).value;
  info->contentHashLength = entry(AUTH_TAG_CONTENT_HASH).length;
  return SEC_AUTH_SUCCESS;
}
