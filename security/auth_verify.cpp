/*
 * Checks signed files and buffers, and for configurations also decrypts the payload and strips the
 * header. Both variants take the same path: parse the header, match the file name, hash all but
 * the signature item, compare with the digest recovered from the signature, and only then unwrap
 * the content key and decrypt. Images stop after the signature check; their data is left as it is
 * and the header length is reported. The private and public key work is done by callbacks in the
 * session's context, so authInitSession has to come first.
 */
#include "security/auth_verify.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "security/sec_glue.h"
#include "security/sec_log.h"
#include "security/sec_ossl.h"

namespace {

// The one session this module hands out. It borrows the context pointer, so the context must live
// as long as the session is used, and a later authInitSession switches the context for everyone
// holding the session.
SecAuthSession gSession = {nullptr};

const size_t kDecryptChunk = 512;
const size_t kFileBlock = 2048;

// DER prefix of a SHA-1 DigestInfo; PKCS #1 v1.5 signatures carry the digest inside it.
const uint8_t kSha1DigestInfo[15] = {0x30, 0x21, 0x30, 0x09, 0x06, 0x05, 0x2b, 0x0e,
                                     0x03, 0x02, 0x1a, 0x05, 0x00, 0x04, 0x14};

struct Digest {
  uint8_t bytes[20];
};

// Dereferences without a test: the table must not be null and the tag must have a slot, so 0x0d is
// not allowed.
const TLVEntry& item(const TLVTab* table, uint8_t tag) { return *tlvEntry(table, tag); }

// Writes the result only when it returns true, so callers start from 0 or set it themselves on
// false.
bool hasHeaderLength(const TLVTab* table, uint32_t* headerLength) {
  const TLVEntry& e = item(table, AUTH_TAG_HEADER_LENGTH);
  if (e.value == nullptr || e.length < 2) return false;
  *headerLength = static_cast<uint32_t>((e.value[0] << 8) | e.value[1]);
  return true;
}

// An absent item passes here, because authValidateAndGetSigner already requires 0x08 in every
// version. The name in where only labels the log entry with the calling step.
bool digestAlgorithmOk(const TLVTab* table, const char* where) {
  const TLVEntry& e = item(table, AUTH_TAG_DIGEST_ALGORITHM);
  if (e.value == nullptr || e.value[0] == 1) return true;
  secLogf(secTallowLog(), NUVLogLevel_Error, __FILE__, __LINE__, where, "AUTH: unsupported digest algorithm\n");
  SEC_ERR("Hash Generation Failed");
  return false;
}

// Byte ranges of the header that the signature covers: [0, first) and [second, headerLength).
void signedHeaderRanges(const uint8_t* bytes, const TLVTab* table, uint32_t headerLength, uint32_t* first,
                        uint32_t* second) {
  // The table points at the signature's value, and the item itself starts 3 bytes earlier. With
  // the value at offset 200, 256 bytes long, in a 512-byte header, the ranges are [0, 197) and
  // [456, 512). The value must point into the same memory as bytes, or the offset is meaningless.
  const TLVEntry& signature = item(table, AUTH_TAG_SIGNATURE);
  const uint32_t valueOffset = static_cast<uint32_t>(signature.value - bytes);
  *first = valueOffset >= 3 ? valueOffset - 3 : 0;
  *second = valueOffset + signature.length;
  // Without these limits headerLength - second in the callers could wrap to a huge count when the
  // signature ends past the header length.
  if (*first > headerLength) *first = headerLength;
  if (*second > headerLength) *second = headerLength;
}

// Compares what the signature recovered with the digest: the bare 20 bytes, or a SHA-1
// DigestInfo holding them. Any other block is refused, even one that ends in the digest.
int checkSignedDigest(const uint8_t* recovered, int length, const Digest& digest) {
  // This also catches the -1 that authDecryptSignature returns on failure, so the comparisons
  // below never see a negative length.
  if (length < 20) {
    SEC_ERR("Unable to extract hash from the signature block or decrypted signature length does not match SHA1 hash length");
    return SEC_AUTH_SIGNATURE;
  }
  // Both forms are tied to an exact length, 20 or 15 + 20 = 35, which also keeps the comparisons
  // within the recovered bytes.
  const bool bare = length == 20 && std::memcmp(recovered, digest.bytes, 20) == 0;
  const bool wrapped = length == 35 && std::memcmp(recovered, kSha1DigestInfo, 15) == 0 &&
                       std::memcmp(recovered + 15, digest.bytes, 20) == 0;
  if (bare || wrapped) {
    SEC_INFO("Hashes match... authentication successful.");
    return SEC_AUTH_SUCCESS;
  }
  SEC_ERR("Generated hash does not match signature... verification FAILED");
  return SEC_AUTH_HASH_MISMATCH;
}

int verifyDigestWithSignature(SecAuthSession* session, const TLVTab* table, const SecSigner* signer, int selector,
                              int keyKind, const Digest& digest) {
  const TLVEntry& signature = item(table, AUTH_TAG_SIGNATURE);
  // An RSA block recovers to no more bytes than it has itself, so the signature's length is room
  // enough. At least one byte is kept so that data() is a real pointer.
  std::vector<uint8_t> recovered(signature.length ? signature.length : 1);
  const int n = authDecryptSignature(session, table, signer, selector, keyKind, recovered.data(),
                                     static_cast<int>(recovered.size()));
  return checkSignedDigest(recovered.data(), n, digest);
}

// Hashes the buffer in up to three pieces and skips the signature item, which cannot cover itself.
// Expects headerLength <= size, as the parser has checked; otherwise the payload size would wrap.
// This has to run on the bytes as received, before any decryption in place.
int authVerifyBufferSignature(SecAuthSession* session, const uint8_t* bytes, uint32_t size, const TLVTab* table,
                              const SecSigner* signer, int selector, int keyKind) {
  if (!digestAlgorithmOk(table, "authGetBufferHash")) return SEC_AUTH_DIGEST;
  secossl::MdCtxPtr md(EVP_MD_CTX_new());
  Digest digest;
  unsigned digestLength = 0;
  // ok carries the outcome through the chain: after the first failure the remaining digest calls
  // are skipped, and a failed allocation of md is caught the same way.
  bool ok = md && EVP_DigestInit_ex(md.get(), EVP_sha1(), nullptr) == 1;
  uint32_t headerLength = 0;
  if (ok && hasHeaderLength(table, &headerLength)) {
    uint32_t first, second;
    signedHeaderRanges(bytes, table, headerLength, &first, &second);
    ok = EVP_DigestUpdate(md.get(), bytes, first) == 1 &&
         EVP_DigestUpdate(md.get(), bytes + second, headerLength - second) == 1 &&
         EVP_DigestUpdate(md.get(), bytes + headerLength, size - headerLength) == 1;
  } else if (ok) {
    // Without a usable header length there is no known header end, so the whole buffer is hashed,
    // signature included.
    ok = EVP_DigestUpdate(md.get(), bytes, size) == 1;
  }
  ok = ok && EVP_DigestFinal_ex(md.get(), digest.bytes, &digestLength) == 1 && digestLength == 20;
  if (!ok) {
    SEC_ERR("Hash Generation Failed");
    return SEC_AUTH_DIGEST;
  }
  return verifyDigestWithSignature(session, table, signer, selector, keyKind, digest);
}

// The header is hashed from memory and the payload from the file. Failing to build the digest
// gives SEC_AUTH_SIGNATURE here, where the buffer variant gives SEC_AUTH_DIGEST.
int authVerifyFileSignature(SecAuthSession* session, FILE* file, const uint8_t* header, uint32_t headerRead,
                            const TLVTab* table, const SecSigner* signer, int selector, int keyKind) {
  if (!digestAlgorithmOk(table, "authGetFileHash")) return SEC_AUTH_SIGNATURE;
  secossl::MdCtxPtr md(EVP_MD_CTX_new());
  Digest digest;
  unsigned digestLength = 0;
  bool ok = md && EVP_DigestInit_ex(md.get(), EVP_sha1(), nullptr) == 1;
  uint32_t headerLength = 0;
  if (!hasHeaderLength(table, &headerLength)) headerLength = 0;
  if (ok && headerLength > 0) {
    uint32_t first, second;
    signedHeaderRanges(header, table, headerLength, &first, &second);
    // The header must lie fully in the bytes that were read, since its second range is taken from
    // that memory.
    ok = headerLength <= headerRead && EVP_DigestUpdate(md.get(), header, first) == 1 &&
         EVP_DigestUpdate(md.get(), header + second, headerLength - second) == 1;
  }
  if (ok) {
    // The first read went past the header into the payload, so the position is set back to the
    // payload's start. Otherwise those payload bytes would be missing from the hash. With no
    // header length this is offset 0, the whole file.
    if (zprSeekFile(file, static_cast<long>(headerLength), SEEK_SET) != 0) {
      SEC_ERR("zprSeekFile failed to seek to payload data");
      return SEC_AUTH_SIGNATURE;
    }
    std::vector<uint8_t> block(kFileBlock);
    size_t got;
    // The last block is usually short, so got and not the block size goes into the digest.
    while (ok && (got = zprReadFile(block.data(), 1, block.size(), file)) > 0)
      ok = EVP_DigestUpdate(md.get(), block.data(), got) == 1;
  }
  ok = ok && EVP_DigestFinal_ex(md.get(), digest.bytes, &digestLength) == 1 && digestLength == 20;
  if (!ok) {
    SEC_ERR("Hash Generation Failed");
    return SEC_AUTH_SIGNATURE;
  }
  return verifyDigestWithSignature(session, table, signer, selector, keyKind, digest);
}

bool nameMatches(const TLVTab* table, const char* name) {
  // The stored name counts its terminating zero: "abc.cfg" has 7 characters and needs an item
  // length of 8. Letter case is ignored. The exact length stops a name that merely begins with the
  // expected one from matching.
  const TLVEntry& fileName = item(table, AUTH_TAG_FILE_NAME);
  const size_t length = std::strlen(name);
  return fileName.value != nullptr && fileName.length == length + 1 &&
         strncasecmp(reinterpret_cast<const char*>(fileName.value), name, length) == 0;
}

// Sets up the cipher: the chunk size (512 rounded up to the block size), or 0.
size_t authDecryptInit(const uint8_t* key, int keyLength, const FileEncInfo* info, EVP_CIPHER_CTX* ctx) {
  const EVP_CIPHER* cipher = nullptr;
  const char* name = "";
  // Only ids 0 and 2 are served; any other ends with chunk size 0, which both callers treat as
  // failure.
  if (info->encryptionAlgorithm == 0) {
    cipher = EVP_aes_128_cbc();
    name = "AES-128-CBC";
  } else if (info->encryptionAlgorithm == 2) {
    cipher = EVP_aes_256_cbc();
    name = "AES-256-CBC";
  } else {
    SEC_ERR("Invalid/unsupported decr alg id [%d]", info->encryptionAlgorithm);
    return 0;
  }
  // The key and the IV must be as long as the cipher reads them.
  if (keyLength != EVP_CIPHER_get_key_length(cipher) ||
      info->ivLength < static_cast<unsigned>(EVP_CIPHER_get_iv_length(cipher)) ||
      EVP_DecryptInit_ex(ctx, cipher, nullptr, key, info->iv) != 1) {
    SEC_ERR("Decrypt initialization failed");
    return 0;
  }
  // With its own padding handling on, OpenSSL would hold back the last block and judge its padding
  // bytes. Here the header's pad length says how much to drop, and the callers cut it off
  // themselves, so all whole blocks must come out of the update calls.
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  const int block = EVP_CIPHER_get_block_size(cipher);
  if (block <= 0) {
    SEC_ERR("Invalid block size [%d] in algorithm id [%d][%s] ?!", block, info->encryptionAlgorithm, name);
    return 0;
  }
  if (info->padLength > static_cast<uint32_t>(block))
    SEC_WARN("Non-standard [%d] byte padding, alg id [%d][%s]block size [%d] byte, [%s]",
             static_cast<int>(info->padLength), info->encryptionAlgorithm, name, block, "ignored");
  // For the 16-byte AES block this is (512 + 15) / 16 * 16 = 512. Whole blocks per chunk mean that
  // each update returns as many bytes as it was given.
  return (kDecryptChunk + static_cast<size_t>(block) - 1) / static_cast<size_t>(block) * static_cast<size_t>(block);
}

// Decrypts the payload that follows the header in place. 0, or 25.
int authDecryptBufPayload(uint8_t* bytes, uint32_t length, const FileEncInfo* info, const uint8_t* key,
                          int keyLength, uint32_t* plainLength) {
  const uint32_t headerLength = info->headerLength;
  uint8_t* payload = bytes + headerLength;
  // The parser has refused header lengths beyond the buffer, so this does not wrap; it can be 0,
  // which the validity check below refuses.
  const uint32_t payloadLength = length - headerLength;
  if (!authDecryptIsEncInfoValid(info, payloadLength)) {
    SEC_ERR("Invalid encryption info");
    return SEC_AUTH_DECRYPT;
  }
  secossl::CipherCtxPtr ctx(EVP_CIPHER_CTX_new());
  if (!ctx) {
    SEC_ERR("Failed to get cipher context.");
    return SEC_AUTH_DECRYPT;
  }
  const size_t chunk = authDecryptInit(key, keyLength, info, ctx.get());
  if (chunk == 0) {
    SEC_ERR("Failed to initialize decryption context");
    return SEC_AUTH_DECRYPT;
  }
  secossl::MdCtxPtr md(EVP_MD_CTX_new());
  if (!md || EVP_DigestInit_ex(md.get(), EVP_sha1(), nullptr) != 1) {
    SEC_ERR("Digest init failure");
    return SEC_AUTH_DECRYPT;
  }
  // Each chunk is copied here first, so the cipher does not read from the memory it is writing the
  // plain text to.
  std::vector<uint8_t> scratch(chunk);
  uint32_t in = 0, out = 0;
  while (in < payloadLength) {
    const size_t n = std::min<size_t>(chunk, payloadLength - in);
    std::memcpy(scratch.data(), payload + in, n);
    int written = 0;
    if (EVP_DecryptUpdate(ctx.get(), payload + out, &written, scratch.data(), static_cast<int>(n)) != 1) {
      SEC_ERR("Decrypt update failed");
      return SEC_AUTH_DECRYPT;
    }
    in += static_cast<uint32_t>(n);
    // The padding is cut only from the last chunk. Payload and chunks are multiples of 16 and the
    // pad length is at most 16, so it fits in that chunk. A payload of 1040 bytes with 5 bytes of
    // padding runs as 512, 512 and 16, and yields 512 + 512 + 11 = 1035. The minimum keeps the
    // count from going negative.
    if (in == payloadLength) written -= static_cast<int>(std::min<uint32_t>(info->padLength, static_cast<uint32_t>(written)));
    EVP_DigestUpdate(md.get(), payload + out, static_cast<size_t>(written));
    out += static_cast<uint32_t>(written);
  }
  OPENSSL_cleanse(scratch.data(), scratch.size());
  int finalBytes = 0;
  uint8_t last[32];
  // With padding off this fails if the input did not end on a block boundary.
  if (EVP_DecryptFinal_ex(ctx.get(), last, &finalBytes) != 1) {
    SEC_ERR("Decrypt finalization failed");
    return SEC_AUTH_DECRYPT;
  }
  if (finalBytes > 0) {
    std::memcpy(payload + out, last, static_cast<size_t>(finalBytes));
    EVP_DigestUpdate(md.get(), last, static_cast<size_t>(finalBytes));
    out += static_cast<uint32_t>(finalBytes);
  }
  uint8_t hash[20];
  unsigned hashLength = 0;
  EVP_DigestFinal_ex(md.get(), hash, &hashLength);
  // The hash is taken over the plain text after the padding is cut, as item 0x1b defines it. By
  // now the buffer has been overwritten, so after an error its content is neither the signed input
  // nor usable plain text.
  if (info->contentHashLength != 20 || std::memcmp(hash, info->contentHash, 20) != 0) {
    SEC_ERR("Content Hash does not match the hash of the decrypted payload");
    return SEC_AUTH_DECRYPT;
  }
  *plainLength = out;
  return SEC_AUTH_SUCCESS;
}

// Decrypts the payload of an open file into `temporaryPath`, leaving out the padding, as the
// buffer variant does. 0, or 25.
int authDecryptFilePayload(FILE* file, const FileEncInfo* info, const uint8_t* key, int keyLength,
                           const std::string& temporaryPath) {
  if (zprSeekFile(file, 0, SEEK_END) != 0) {
    SEC_ERR("I/O Error: Unable to seek to end of payload file.");
    return SEC_AUTH_DECRYPT;
  }
  const long end = zprTellFile(file);
  // Guards the subtraction below: a file shorter than its header length would give a wrapped
  // payload size.
  if (end < static_cast<long>(info->headerLength)) {
    SEC_ERR("I/O Error: Unable to seek to end of payload file.");
    return SEC_AUTH_DECRYPT;
  }
  const uint32_t payloadLength = static_cast<uint32_t>(end) - info->headerLength;
  // Checked before the output file is created, so bad parameters leave nothing on disk.
  if (!authDecryptIsEncInfoValid(info, payloadLength)) {
    SEC_ERR("Invalid encryption info %d", 0);
    return SEC_AUTH_DECRYPT;
  }
  if (zprSeekFile(file, static_cast<long>(info->headerLength), SEEK_SET) != 0) {
    SEC_ERR("I/O Error: Unable to seek to start of payload file.");
    return SEC_AUTH_DECRYPT;
  }
  secossl::CipherCtxPtr ctx(EVP_CIPHER_CTX_new());
  // A missing context gives chunk size 0, so the single test below covers that, a refused cipher
  // and a digest that failed to start.
  const size_t chunk = ctx ? authDecryptInit(key, keyLength, info, ctx.get()) : 0;
  secossl::MdCtxPtr md(EVP_MD_CTX_new());
  if (chunk == 0 || !md || EVP_DigestInit_ex(md.get(), EVP_sha1(), nullptr) != 1) {
    SEC_ERR("Failed to initialize decryption context");
    return SEC_AUTH_DECRYPT;
  }
  FILE* out = zprOpenFile(temporaryPath.c_str(), "wb");
  if (out == nullptr) {
    SEC_ERR("AUTH: I/O Error: Could not write to config file\n");
    return SEC_AUTH_DECRYPT;
  }
  // Done while the file is still empty, before any plain text goes into it.
  zprProtectFile(temporaryPath.c_str());
  // An update may write up to one block more than its input, which the 32 spare bytes cover.
  std::vector<uint8_t> cipher(chunk), plain(chunk + 32);
  uint32_t done = 0;
  // From here on the temporary file exists whatever the result. It is not removed in this
  // function: authVerifyFileBySigner deletes it after a failure and after copying it.
  int rc = SEC_AUTH_SUCCESS;
  while (done < payloadLength) {
    const size_t want = std::min<size_t>(chunk, payloadLength - done);
    // The size was measured above, so a short read is an error and not the end of the data.
    if (zprReadFile(cipher.data(), 1, want, file) != want) {
      SEC_ERR("Incorrect number of chunks read from payload file");
      rc = SEC_AUTH_DECRYPT;
      break;
    }
    int written = 0;
    if (EVP_DecryptUpdate(ctx.get(), plain.data(), &written, cipher.data(), static_cast<int>(want)) != 1) {
      rc = SEC_AUTH_DECRYPT;
      break;
    }
    done += static_cast<uint32_t>(want);
    // Same cut as in the buffer variant. If the last chunk is a single block of padding, written
    // becomes 0 and the write is left out.
    if (done == payloadLength) written -= static_cast<int>(std::min<uint32_t>(info->padLength, static_cast<uint32_t>(written)));
    EVP_DigestUpdate(md.get(), plain.data(), static_cast<size_t>(written));
    if (written > 0 && zprWriteFile(plain.data(), 1, static_cast<size_t>(written), out) != static_cast<size_t>(written)) {
      SEC_ERR("AUTH: I/O Error: Could not write to config file\n");
      rc = SEC_AUTH_DECRYPT;
      break;
    }
  }
  // The plain text is wiped from memory whether or not the loop succeeded.
  OPENSSL_cleanse(plain.data(), plain.size());
  int finalBytes = 0;
  if (rc == SEC_AUTH_SUCCESS && EVP_DecryptFinal_ex(ctx.get(), plain.data(), &finalBytes) != 1) {
    SEC_ERR("Decrypt finalization failed");
    rc = SEC_AUTH_DECRYPT;
  }
  if (rc == SEC_AUTH_SUCCESS && finalBytes > 0) {
    EVP_DigestUpdate(md.get(), plain.data(), static_cast<size_t>(finalBytes));
    zprWriteFile(plain.data(), 1, static_cast<size_t>(finalBytes), out);
  }
  // Buffered data may reach the disk only at the close, so a failing close counts as a failed
  // decryption. An earlier error code is kept.
  if (zprCloseFile(out) != 0 && rc == SEC_AUTH_SUCCESS) rc = SEC_AUTH_DECRYPT;
  if (rc == SEC_AUTH_SUCCESS) {
    uint8_t hash[20];
    unsigned hashLength = 0;
    EVP_DigestFinal_ex(md.get(), hash, &hashLength);
    if (info->contentHashLength != 20 || std::memcmp(hash, info->contentHash, 20) != 0) {
      SEC_ERR("Content Hash does not match the hash of the decrypted payload");
      rc = SEC_AUTH_DECRYPT;
    }
  }
  return rc;
}

// Wipes the key before releasing it; OPENSSL_cleanse is used because a plain memset before a free
// may be optimised away. The memory must come from zprMalloc, and length must not exceed what was
// allocated.
void freeKey(uint8_t* key, int length) {
  if (key == nullptr) return;
  OPENSSL_cleanse(key, static_cast<size_t>(length));
  zprFree(key);
}

// Copies the rest of `path` from `offset` into path + ".tmp", then back over `path`.
int rewriteFileFrom(FILE* file, const char* path, uint32_t offset) {
  if (zprSeekFile(file, 0, SEEK_END) != 0) {
    SEC_ERR("AUTH: I/O Error: Unable to seek to end of payload file.\n");
    return SEC_AUTH_IO_ERROR;
  }
  const long end = zprTellFile(file);
  // The first test keeps the count of remaining bytes from being negative, the second moves the
  // reader to the first byte to keep.
  if (end < static_cast<long>(offset) || zprSeekFile(file, static_cast<long>(offset), SEEK_SET) != 0) {
    SEC_ERR("I/O Error: Unable to seek to start of payload.");
    return SEC_AUTH_IO_ERROR;
  }
  const std::string temporary = std::string(path) + ".tmp";
  FILE* out = zprOpenFile(temporary.c_str(), "wb");
  if (out == nullptr) {
    SEC_ERR("Failed to open the output file, %s", temporary.c_str());
    return SEC_AUTH_IO_ERROR;
  }
  // The copy block is as large as the part being dropped, for example 512 bytes for a 512-byte
  // header. With offset 0 the fallback is needed: an empty block would read nothing and the loop
  // would never end.
  std::vector<uint8_t> block(offset ? offset : kFileBlock);
  long left = end - static_cast<long>(offset);
  int rc = SEC_AUTH_SUCCESS;
  while (left > 0) {
    const size_t want = std::min<size_t>(block.size(), static_cast<size_t>(left));
    if (zprReadFile(block.data(), 1, want, file) != want) {
      SEC_ERR("Incorrect number of chunks read from configuration file into tmp buffer.");
      rc = SEC_AUTH_IO_ERROR;
      break;
    }
    const size_t wrote = zprWriteFile(block.data(), 1, want, out);
    if (wrote != want) {
      SEC_ERR("AUTH: I/O Error: Could not write to config file, bytesWrote=%d, len_to_write=%d\n",
              static_cast<int>(wrote), static_cast<int>(want));
      rc = SEC_AUTH_IO_ERROR;
      break;
    }
    left -= static_cast<long>(want);
  }
  // Closed before the copy, so that buffered bytes are in the temporary file when it is read back.
  zprCloseFile(out);
  if (rc == SEC_AUTH_SUCCESS && zprFileCopy(temporary.c_str(), path) != 0) {
    SEC_ERR("AUTH: I/O Error: Could not replace original config file\n");
    rc = SEC_AUTH_IO_ERROR;
  }
  // Reached on success and on failure alike, so no .tmp file is meant to stay behind once it has
  // been opened.
  zprDeleteFile(temporary.c_str());
  return rc;
}

// Closes the file at the end of the scope, whichever return is taken. Code that closes the file
// earlier must set the member to null, or it would be closed twice.
struct FileCloser {
  FILE* file;
  ~FileCloser() {
    if (file) zprCloseFile(file);
  }
};

// Opens `path` and reads up to 2,048 header bytes. 0, 3 or 4.
int readHeader(const char* path, FILE** file, std::vector<uint8_t>& header) {
  *file = zprOpenFile(path, "rb");
  // Once the open has succeeded the handle belongs to the caller, even when the read then fails
  // with 4. That is why callers set up a FileCloser before they look at the result.
  if (*file == nullptr) {
    SEC_ERR("Failed to open file: %s", path);
    return SEC_AUTH_OPEN_FAILED;
  }
  header.resize(AUTH_MAX_HEADER_READ);
  const size_t got = zprReadFile(header.data(), 1, header.size(), *file);
  if (got == 0) {
    SEC_ERR("Incorrect number of chunks read from configuration file into header buffer. Bytes read was %d",
            static_cast<int>(got));
    return SEC_AUTH_IO_ERROR;
  }
  // Cut to what was really read, since the parser takes this size as the end of the data. A header
  // length above 2,048 is therefore refused there as malformed.
  header.resize(got);
  return SEC_AUTH_SUCCESS;
}

}  // namespace

// Both callbacks are tested once here, so later code calls them without a test. A refused context
// leaves the session as it was.
SecAuthSession* authInitSession(SecAuthContext* context) {
  if (context == nullptr || context->decryptData == nullptr || context->decryptDataBySigner == nullptr) {
    SEC_ERR("AuthHelperContext is null or one of its functions is null");
    return nullptr;
  }
  gSession.context = context;
  return &gSession;
}

// Recovers the signed digest block and returns the callback's byte count, or -1. A selector of 1
// finds the key through the signer, 0 uses keyKind; with 1 the key kind plays no part, and callers
// pass 0.
int authDecryptSignature(SecAuthSession* session, const TLVTab* table, const SecSigner* signer, int selector,
                         int keyKind, uint8_t* output, int capacity) {
  if (table == nullptr) {
    SEC_ERR("TLVTab has not been initialized yet.");
    return -1;
  }
  if (session == nullptr || session->context == nullptr) return -1;
  const TLVEntry& signature = item(table, AUTH_TAG_SIGNATURE);
  const uint8_t* block = signature.value;
  int length = signature.length;
  if (block == nullptr) return -1;
  // A signature one byte longer than the modulus carries a leading zero.
  const uint8_t modulusCode = item(table, AUTH_TAG_MODULUS_SIZE).value ? item(table, AUTH_TAG_MODULUS_SIZE).value[0] : 0;
  // With modulus code 2 the modulus is 64 << 2 = 256 bytes, so a 257-byte signature starting with
  // 0 is passed on as 256 bytes. The bound on the code comes first and keeps the shift small; a
  // nonzero first byte leaves the block as it is.
  if (modulusCode <= 2 && length == (64 << modulusCode) + 1 && block[0] == 0) {
    ++block;
    --length;
  }
  if (selector == 1) return session->context->decryptDataBySigner(block, length, signer, output, capacity);
  if (selector == 0) return session->context->decryptData(block, length, keyKind, output, capacity);
  SEC_ERR("Key Type passed to Decrypt Signature is not valid.  No decryption done.");
  return -1;
}

// Unwraps the content key with the phone's private key. On success the caller owns *key and must
// release it with freeKey; on failure neither output is written.
int authRetrieveEncryptionKey(const FileEncInfo* info, SecAuthSession* session, uint8_t** key, int* keyLength) {
  if (info == nullptr || key == nullptr || keyLength == nullptr || session == nullptr || session->context == nullptr) {
    SEC_ERR("Encryption parameters invalid\n");
    return SEC_AUTH_INVALID_ARGS;
  }
  // The parser accepts key usage 1, which carries no wrapped key, but there is nothing to unwrap
  // then, so such a file ends here.
  if (info->keyUsage != 0) {
    SEC_ERR("Encryption info key usage contents invalid\n");
    return SEC_AUTH_KEY_USAGE;
  }
  if (info->encryptedKey == nullptr || info->encryptedKeyLength == 0) {
    SEC_ERR("Encryption info length contents invalid\n");
    return SEC_AUTH_KEY_SIZE;
  }
  if (info->keySource != 0 && info->keySource != 1) {
    SEC_ERR("Encryption info key source contents invalid\n");
    return SEC_AUTH_KEY_SOURCE;
  }
  const int kind = info->keySource == 0 ? SEC_KEY_MIC_PRIVATE : SEC_KEY_LSC_PRIVATE;
  // The wrapped length is enough, since RSA decryption never yields more bytes than its input.
  uint8_t* buffer = static_cast<uint8_t*>(zprMalloc(info->encryptedKeyLength));
  if (buffer == nullptr) return SEC_AUTH_INVALID_ARGS;
  const int n = session->context->decryptData(info->encryptedKey, info->encryptedKeyLength, kind, buffer,
                                              info->encryptedKeyLength);
  // The key size item is in bits: 128 needs n = 16 and 256 needs n = 32. A negative n is a failed
  // decryption and is tested first. The whole buffer is wiped, because it may hold part of a key.
  if (n < 0 || n * 8 != info->keySize) {
    SEC_ERR("Decrypted Key size does not match expected key size.  Expected %d got %d", info->keySize, n < 0 ? n : n * 8);
    freeKey(buffer, info->encryptedKeyLength);
    return SEC_AUTH_KEY_LENGTH;
  }
  *key = buffer;
  *keyLength = n;
  return SEC_AUTH_SUCCESS;
}

// The common gate of both decryption variants. What it guarantees is used without further tests
// later: a payload of at least one block, an IV, a content hash pointer and a pad length that fits
// in the last block.
bool authDecryptIsEncInfoValid(const FileEncInfo* info, uint32_t payloadLength) {
  if (info == nullptr || payloadLength == 0) {
    SEC_ERR("Bad Arguments passed to authDecryptIsEncInfoValid");
    return false;
  }
  if (info->errorIndicator != 0) {
    SEC_ERR("Failed to retrieve enc info");
    return false;
  }
  if (info->contentDigestAlgorithm != 1) {
    SEC_ERR("Invalid digest alg %d", info->contentDigestAlgorithm);
    return false;
  }
  // 16 is still allowed, so a whole block of padding is valid.
  if (info->padLength >= 17) {
    SEC_ERR("Bad padlen %d in encr info", static_cast<int>(info->padLength));
    return false;
  }
  if (info->iv == nullptr) {
    SEC_ERR("Null iv data");
    return false;
  }
  // Both supported ciphers are AES in CBC mode with 16-byte blocks, and their own padding is off,
  // so a partial block could not be decrypted.
  if (payloadLength % 16 != 0) {
    SEC_ERR("Bad encr_size %d", static_cast<int>(payloadLength));
    return false;
  }
  // authSaveFileEncInfo sets this flag as soon as file-encr-info is present, so a record built any
  // other way must set it as well.
  if (!info->checkDigest) {
    SEC_ERR("Bad check_dgst flag 0");
    return false;
  }
  if (info->contentHash == nullptr) {
    SEC_ERR("Null content hash");
    return false;
  }
  return true;
}

// Verifies the buffer and decrypts its payload in place, leaving the header where it is. On
// success *plainLength is the decrypted size, and it is 0 for an unencrypted file. *headerLength
// is written only after the signature and the parameters have passed.
int authVerifyBufferBySigner(SecAuthSession* session, uint8_t* bytes, uint32_t length, const char* name, uint32_t role,
                             uint32_t* headerLength, uint32_t* plainLength) {
  if (session == nullptr || bytes == nullptr || name == nullptr || headerLength == nullptr || plainLength == nullptr) {
    SEC_ERR("Invalid params passed to authVerifyBufferBySigner");
    return SEC_AUTH_INVALID_ARGS;
  }
  *plainLength = 0;
  SecSigner signer;
  std::memset(&signer, 0, sizeof(signer));
  TLVTab table;
  int rc = authValidateAndGetSigner(bytes, length, &signer, &table);
  if (rc != SEC_AUTH_SUCCESS) {
    SEC_ERR("Initialize TLVTab failed");
    return rc;
  }
  // The name comes from the header itself, which the signature covers, so a match counts only once
  // the signature check below has passed too.
  if (!nameMatches(&table, name)) {
    SEC_ERR("Identity Verification Failed.");
    return SEC_AUTH_NAME;
  }
  // The parser does not fill in the role, so it is set here before the signer is used to find a
  // key.
  signer.role = role;
  rc = authVerifyBufferSignature(session, bytes, length, &table, &signer, 1, 0);
  if (rc != SEC_AUTH_SUCCESS) {
    SEC_ERR("Config Buffer Authentication Failed");
    return rc;
  }
  FileEncInfo info;
  rc = authSaveFileEncInfo(&table, &info);
  if (rc != SEC_AUTH_SUCCESS) {
    SEC_ERR("Conversion of TLVTab into FileEncInfo Failed");
    return rc;
  }
  *headerLength = info.headerLength;
  if (!info.encrypted) return SEC_AUTH_SUCCESS;
  uint8_t* key = nullptr;
  int keyLength = 0;
  rc = authRetrieveEncryptionKey(&info, session, &key, &keyLength);
  if (rc != SEC_AUTH_SUCCESS) {
    SEC_ERR("AUTH: retrieval of encryption key returned %d \n", rc);
    // A key usage error is passed on as it is; the other failures to get the key are reported as
    // 12. The file variant reports all of them as 25.
    return rc == SEC_AUTH_KEY_USAGE ? rc : SEC_AUTH_SIGNATURE;
  }
  // Must follow the signature check, because the signature covers the encrypted bytes that are
  // overwritten here.
  rc = authDecryptBufPayload(bytes, length, &info, key, keyLength, plainLength);
  freeKey(key, keyLength);
  if (rc != SEC_AUTH_SUCCESS) {
    SEC_ERR("AUTH: payload decryption failed; returned %d\n", rc);
    SEC_ERR("Config File Decryption Failed");
    *plainLength = 0;
    return SEC_AUTH_DECRYPT;
  }
  return SEC_AUTH_SUCCESS;
}

int authVerifyConfigurationBuffer(SecAuthSession* session, uint8_t* bytes, uint32_t* length, const char* name) {
  if (session == nullptr || bytes == nullptr || length == nullptr || name == nullptr) {
    SEC_ERR("authVerifyConfigurationBuffer parameters invalid\n");
    return SEC_AUTH_INVALID_ARGS;
  }
  uint32_t headerLength = 0, plainLength = 0;
  // The callee works in place and may already have changed the buffer when it fails, while *length
  // then keeps its old value.
  const int rc = authVerifyBufferBySigner(session, bytes, *length, name, 3, &headerLength, &plainLength);
  if (rc != SEC_AUTH_SUCCESS) {
    SEC_ERR("authVerifyBufferBySigner FAILED, rc=%d", rc);
    return rc;
  }
  // For an unencrypted file the payload is all that follows the header. With 1552 bytes and a
  // 512-byte header that is 1040; if the same payload was encrypted with 5 bytes of padding,
  // plainLength is 1035.
  const uint32_t payload = plainLength ? plainLength : *length - headerLength;
  // memmove, because source and target overlap when the payload is longer than the header. With
  // nothing after the header there is nothing to move, and the length becomes 0.
  if (headerLength != 0 && headerLength != *length) std::memmove(bytes, bytes + headerLength, payload);
  *length = payload;
  return SEC_AUTH_SUCCESS;
}

// The image is neither decrypted nor moved, so the caller uses *headerLength to find the payload.
// It is written only on success.
int authVerifyImageBuffer(const uint8_t* bytes, SecAuthSession* session, uint32_t length, const char* name,
                          uint32_t* headerLength, int keyKind) {
  if (bytes == nullptr || session == nullptr || name == nullptr || headerLength == nullptr) return SEC_AUTH_INVALID_ARGS;
  SecSigner signer;
  std::memset(&signer, 0, sizeof(signer));
  TLVTab table;
  int rc = authValidateAndGetSigner(bytes, length, &signer, &table);
  if (rc != SEC_AUTH_SUCCESS) {
    SEC_ERR("Initialize TLVTab failed");
    return rc;
  }
  if (!nameMatches(&table, name)) {
    SEC_ERR("Identity Verification Failed.");
    return SEC_AUTH_NAME;
  }
  // Selector 0: the key is chosen by kind, and the signer named in the header is not used to find
  // it.
  rc = authVerifyBufferSignature(session, bytes, length, &table, &signer, 0, keyKind);
  if (rc != SEC_AUTH_SUCCESS) return rc;
  uint32_t header = 0;
  *headerLength = hasHeaderLength(&table, &header) ? header : 0;
  return SEC_AUTH_SUCCESS;
}

int authVerifyPlatformImageBuffer(const uint8_t* bytes, SecAuthSession* session, uint32_t length, const char* name,
                                  uint32_t* headerLength) {
  return authVerifyImageBuffer(bytes, session, length, name, headerLength, SEC_KEY_PLATFORM_IMAGE);
}

int authVerifyAccessoryImageBuffer(const uint8_t* bytes, SecAuthSession* session, uint32_t length, const char* name,
                                   uint32_t* headerLength) {
  return authVerifyImageBuffer(bytes, session, length, name, headerLength, SEC_KEY_ACCESSORY_IMAGE);
}

// Tells the caller through *headerLength what is left to do: a nonzero value means the file is
// unchanged and still has its header, 0 after success means it has been replaced by the plain
// payload.
int authVerifyFileBySigner(SecAuthSession* session, const char* path, const char* name, uint32_t role,
                           uint32_t* headerLength) {
  if (session == nullptr || path == nullptr || name == nullptr || headerLength == nullptr) return SEC_AUTH_INVALID_ARGS;
  FILE* opened = nullptr;
  std::vector<uint8_t> header;
  int rc = readHeader(path, &opened, header);
  // Set up before the result is tested, since a failed read leaves the file open. After a failed
  // open the handle is null and nothing is closed.
  FileCloser closer{opened};
  if (rc != SEC_AUTH_SUCCESS) return rc;
  SecSigner signer;
  std::memset(&signer, 0, sizeof(signer));
  TLVTab table;
  rc = authValidateAndGetSigner(header.data(), static_cast<uint32_t>(header.size()), &signer, &table);
  if (rc != SEC_AUTH_SUCCESS) {
    SEC_ERR("Initialize TLVTab failed");
    return rc;
  }
  if (!nameMatches(&table, name)) {
    SEC_ERR("Identity Verification Failed.");
    return SEC_AUTH_NAME;
  }
  signer.role = role;
  rc = authVerifyFileSignature(session, opened, header.data(), static_cast<uint32_t>(header.size()), &table, &signer, 1, 0);
  if (rc != SEC_AUTH_SUCCESS) {
    SEC_ERR("Config File Authentication Failed");
    return rc;
  }
  FileEncInfo info;
  // The record points into header, so that vector must stay alive and unresized until decryption
  // is done.
  rc = authSaveFileEncInfo(&table, &info);
  if (rc != SEC_AUTH_SUCCESS) {
    SEC_ERR("Conversion of TLVTab into FileEncInfo Failed");
    return rc;
  }
  if (!info.encrypted) {
    *headerLength = info.headerLength;
    return SEC_AUTH_SUCCESS;
  }
  *headerLength = 0;
  uint8_t* key = nullptr;
  int keyLength = 0;
  rc = authRetrieveEncryptionKey(&info, session, &key, &keyLength);
  if (rc != SEC_AUTH_SUCCESS) {
    SEC_ERR("AUTH: retrieval of encryption key returned %d \n", rc);
    return SEC_AUTH_DECRYPT;
  }
  const std::string temporary = std::string(path) + ".tmp";
  rc = authDecryptFilePayload(opened, &info, key, keyLength, temporary);
  // The key is no longer needed after this call, so it is wiped before the result is looked at.
  freeKey(key, keyLength);
  if (rc != SEC_AUTH_SUCCESS) {
    // Removes plain text that did not pass its content hash or was written only in part; the
    // original file has not been touched up to here.
    zprDeleteFile(temporary.c_str());
    SEC_ERR("AUTH: payload decryption failed; returned %d\n", rc);
    return SEC_AUTH_DECRYPT;
  }
  // The original is closed before it is overwritten, and the closer is told so.
  zprCloseFile(opened);
  closer.file = nullptr;
  // The original is replaced only after signature and content hash have both passed. The temporary
  // file holds the plain text, so it is deleted whether or not the copy worked.
  if (zprFileCopy(temporary.c_str(), path) != 0) {
    SEC_ERR("AUTH: I/O Error: Could not replace original config file with decrypted file.\n");
    zprDeleteFile(temporary.c_str());
    return SEC_AUTH_IO_ERROR;
  }
  zprDeleteFile(temporary.c_str());
  return SEC_AUTH_SUCCESS;
}

int authVerifyConfigurationFile(SecAuthSession* session, const char* path, const char* name) {
  uint32_t headerLength = 0;
  int rc = authVerifyFileBySigner(session, path, name, 3, &headerLength);
  if (rc != SEC_AUTH_SUCCESS) {
    SEC_ERR("authVerifyFileBySigner FAILED");
    return rc;
  }
  // A length of 0 means the file was decrypted and already replaced without its header. Cutting
  // again would remove payload bytes.
  if (headerLength == 0) return SEC_AUTH_SUCCESS;
  // Opened anew, because the verification step closed its own handle when it returned.
  FILE* file = zprOpenFile(path, "rb");
  if (file == nullptr) {
    SEC_ERR("AUTH: I/O Error: Unable to seek to end of payload file.\n");
    return SEC_AUTH_IO_ERROR;
  }
  FileCloser closer{file};
  return rewriteFileFrom(file, path, headerLength);
}

// File counterpart of authVerifyImageBuffer: only the first 2,048 bytes are kept in memory and the
// rest is hashed block by block, so large images need little memory. The file is opened for
// reading only.
int authVerifyImageFile(const char* path, SecAuthSession* session, const char* name, uint32_t* headerLength,
                        int keyKind) {
  if (path == nullptr || session == nullptr || name == nullptr || headerLength == nullptr) return SEC_AUTH_INVALID_ARGS;
  FILE* opened = nullptr;
  std::vector<uint8_t> header;
  int rc = readHeader(path, &opened, header);
  FileCloser closer{opened};
  if (rc != SEC_AUTH_SUCCESS) return rc;
  SecSigner signer;
  std::memset(&signer, 0, sizeof(signer));
  TLVTab table;
  rc = authValidateAndGetSigner(header.data(), static_cast<uint32_t>(header.size()), &signer, &table);
  if (rc != SEC_AUTH_SUCCESS) {
    SEC_ERR("Initialize TLVTab failed");
    return rc;
  }
  if (!nameMatches(&table, name)) {
    SEC_ERR("Identity Verification Failed.");
    return SEC_AUTH_NAME;
  }
  rc = authVerifyFileSignature(session, opened, header.data(), static_cast<uint32_t>(header.size()), &table, &signer, 0,
                               keyKind);
  if (rc != SEC_AUTH_SUCCESS) return rc;
  uint32_t length = 0;
  *headerLength = hasHeaderLength(&table, &length) ? length : 0;
  return SEC_AUTH_SUCCESS;
}

// The two wrappers differ only in the key kind, so an image signed for one purpose is checked
// against that purpose's key.
int authVerifyPlatformImageFile(const char* path, SecAuthSession* session, const char* name, uint32_t* headerLength) {
  return authVerifyImageFile(path, session, name, headerLength, SEC_KEY_PLATFORM_IMAGE);
}

int authVerifyAccessoryImageFile(const char* path, SecAuthSession* session, const char* name,
                                 uint32_t* headerLength) {
  return authVerifyImageFile(path, session, name, headerLength, SEC_KEY_ACCESSORY_IMAGE);
}
