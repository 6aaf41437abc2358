#pragma once
// Signed files: the header of tag-length-value items in front of a file the call-control server
// signs (device configurations, trust lists, firmware images).
//
//   item: tag (1 byte), length (2 bytes, big-endian), value. A compound item's value is the
//   sequence of its children, so its length is the children's lengths plus 3 per child.
//
//   0x01 header version (major, minor)       top, first item
//   0x02 header length (2 bytes, a multiple of 4; the payload starts there)  top, second
//   0x03 signer-id { 0x04 signer name, 0x05 serial number, 0x06 issuer name }
//   0x07 signature-info { 0x08 digest algorithm (1 = SHA-1),
//                         0x09 sig-alg-info { 0x0a signing algorithm (0 = RSA),
//                                             0x0b modulus size (0: 512, 1: 1024, 2: 2048 bits) } }
//   0x0c signature: RSA signature (PKCS #1 v1.5, SHA-1) over the whole file except this item;
//        one modulus long, or one byte more
//   0x0d padding: the rest of the header (parsing stops here)
//   0x0e file name, with its terminating zero
//   0x0f required from version 1.2 on, not interpreted
//   0x10 file-encr-info { 0x11 encr-alg-info { 0x12 algorithm (0 AES-128-CBC, 2 AES-256-CBC),
//                                              0x13 IV, 0x14 pad length (<= 4 bytes) },
//                         0x15 encr-key-info { 0x16 key usage (0: key in 0x19), 0x17 key size
//                                              in bits (2 bytes), 0x18 key source (0 MIC, 1 LSC),
//                                              0x19 content key, RSA-encrypted (PKCS #1 v1.5) },
//                         0x1a content digest algorithm (1 = SHA-1),
//                         0x1b SHA-1 of the decrypted payload without its padding }
//
// Required items: versions 1.0 and 1.1 every tag up to 0x0e, 1.2 up to 0x0f, any other
// version every tag, except that a header of major version 2 or more without 0x10 needs none
// of 0x10-0x1b, and key usage 1 needs no 0x19.
//
// The parse reads only the bytes given; the table's value pointers refer into them.

#include <cstdint>

#include "security/sec_types.h"

/// Result of every verification step; 0 success.
enum SecAuthResult {
  SEC_AUTH_SUCCESS = 0,
  SEC_AUTH_INVALID_ARGS = 1,         // invalid arguments or encryption parameters
  SEC_AUTH_OPEN_FAILED = 3,          // the file cannot be opened
  SEC_AUTH_IO_ERROR = 4,             // header not read, seek, write or replacement failed
  SEC_AUTH_TOO_SMALL = 5,            // fewer than 100 bytes
  SEC_AUTH_BAD_HEADER_START = 6,     // first items not 0x01, 0x02; length not a multiple of 4
  SEC_AUTH_MALFORMED = 7,            // an item overruns, a required item is missing, bad lengths
  SEC_AUTH_DIGEST_ALGORITHM = 9,     // digest not SHA-1, or no content digest algorithm
  SEC_AUTH_SIGNING_ALGORITHM = 10,   // signing algorithm not RSA
  SEC_AUTH_MODULUS_SIZE = 11,        // modulus size code 3 or more
  SEC_AUTH_SIGNATURE = 12,           // no digest in the signature; content key not retrieved
  SEC_AUTH_NAME = 14,                // the header's file name is not the expected one
  SEC_AUTH_DIGEST = 15,              // digest not computed; no memory for a temporary name
  SEC_AUTH_ENCRYPTION_ALGORITHM = 17,
  SEC_AUTH_PAD_LENGTH = 18,
  SEC_AUTH_KEY_USAGE = 19,
  SEC_AUTH_KEY_SIZE = 20,
  SEC_AUTH_KEY_SOURCE = 21,
  SEC_AUTH_KEY_LENGTH = 22,          // unwrapped key's size differs from the key size item
  SEC_AUTH_HASH_MISMATCH = 24,       // the signed digest differs from the file's
  SEC_AUTH_DECRYPT = 25,             // payload decryption failed
};

/// Tags of the header items.
enum {
  AUTH_TAG_VERSION = 0x01,
  AUTH_TAG_HEADER_LENGTH = 0x02,
  AUTH_TAG_SIGNER_ID = 0x03,
  AUTH_TAG_SIGNER_NAME = 0x04,
  AUTH_TAG_SERIAL_NUMBER = 0x05,
  AUTH_TAG_ISSUER_NAME = 0x06,
  AUTH_TAG_SIGNATURE_INFO = 0x07,
  AUTH_TAG_DIGEST_ALGORITHM = 0x08,
  AUTH_TAG_SIG_ALG_INFO = 0x09,
  AUTH_TAG_SIGNING_ALGORITHM = 0x0a,
  AUTH_TAG_MODULUS_SIZE = 0x0b,
  AUTH_TAG_SIGNATURE = 0x0c,
  AUTH_TAG_PADDING = 0x0d,
  AUTH_TAG_FILE_NAME = 0x0e,
  AUTH_TAG_V12_ELEMENT = 0x0f,
  AUTH_TAG_FILE_ENCR_INFO = 0x10,
  AUTH_TAG_ENCR_ALG_INFO = 0x11,
  AUTH_TAG_ENCRYPTION_ALGORITHM = 0x12,
  AUTH_TAG_IV = 0x13,
  AUTH_TAG_PAD_LENGTH = 0x14,
  AUTH_TAG_ENCR_KEY_INFO = 0x15,
  AUTH_TAG_KEY_USAGE = 0x16,
  AUTH_TAG_KEY_SIZE = 0x17,
  AUTH_TAG_KEY_SOURCE = 0x18,
  AUTH_TAG_ENCRYPTED_KEY = 0x19,
  AUTH_TAG_CONTENT_DIGEST_ALGORITHM = 0x1a,
  AUTH_TAG_CONTENT_HASH = 0x1b,
};

enum { AUTH_TLV_COUNT = 26, AUTH_MIN_FILE_SIZE = 100, AUTH_MAX_HEADER_READ = 2048 };

struct TLVEntry {
  uint8_t tag;
  uint16_t length;
  const uint8_t* value;  // none for compound items
  uint8_t level;         // 0 plain, 1 top-level compound, 2 nested compound
};

/// The parsed header: one entry per known tag, in tag order (0x0d, the padding, has none).
struct TLVTab {
  TLVEntry entry[AUTH_TLV_COUNT];
};

/// The entry of a tag (0x01-0x1b except 0x0d), or null.
const TLVEntry* tlvEntry(const TLVTab* table, uint8_t tag);

struct FileEncInfo {
  int errorIndicator;
  uint8_t versionMajor;
  uint8_t versionMinor;
  int encrypted;
  uint16_t fileNameLength;
  const uint8_t* fileName;
  uint32_t headerLength;
  int checkDigest;
  uint8_t encryptionAlgorithm;
  uint16_t ivLength;
  const uint8_t* iv;
  uint32_t padLength;
  uint8_t keyUsage;
  uint16_t keySize;  // bits
  uint8_t keySource;
  uint16_t encryptedKeyLength;
  const uint8_t* encryptedKey;
  uint8_t contentDigestAlgorithm;
  uint16_t contentHashLength;
  const uint8_t* contentHash;
};

/// Parses and validates the header of `bytes`: fills the signer's name, serial and issuer (the
/// role is the caller's) and the table. A SecAuthResult.
int authValidateAndGetSigner(const uint8_t* bytes, uint32_t size, SecSigner* signer, TLVTab* table);
/// The table's encryption parameters: 0 (not encrypted when there is no item 0x10), or 1, 9, 17,
/// 18, 19, 20, 21 with the record marked not encrypted.
int authSaveFileEncInfo(const TLVTab* table, FileEncInfo* info);
