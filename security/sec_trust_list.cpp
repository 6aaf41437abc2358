/*
 * Turns the raw bytes of trust lists into table entries and answers lookups of certificates and
 * servers from that table. The loaders walk a buffer record by record through parseCTLRecord,
 * which copies no field values: entries keep pointers into the buffer. Lookups go through
 * secFindTrustListItem, which takes trustListMutex itself and hands each candidate to a match
 * function, so code that already holds the mutex must not call it or anything built on it. The
 * loaders take no lock, so their caller has to hold the mutex when the table is the shared one.
 * Helpers for formatting, hashing, name comparison and file reading complete it.
 */
#include "security/sec_trust_list.h"

#include <openssl/evp.h>

#include <cstring>
#include <string>

#include "security/sec_glue.h"
#include "security/sec_log.h"

zprMutex_t trustListMutex = nullptr;
zprMutex_t trustListFileLock = nullptr;

namespace {

// Static storage starts zeroed, so the counts begin at 0, and a ryvlCapacity of 0 tells
// ryvlLoadDataToTable to allocate its array on the first call.
masterTrustTable gTable;

// Record field tags.
enum {
  TAG_RECORD_LENGTH = 1,
  TAG_SUBJECT_NAME = 3,
  TAG_ROLE = 4,
  TAG_ISSUER_NAME = 5,
  TAG_SERIAL_NUMBER = 6,
  TAG_PUBLIC_KEY = 7,
  TAG_CERTIFICATE = 9,
  TAG_CERTIFICATE_SHA1 = 11,
  TAG_NUMBER = 12,
};

uint16_t getU16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

// Stores a view into the caller's buffer, not a copy. An empty value becomes a null pointer with
// length 0, so a later empty field also erases what an earlier one of the same tag had set.
void setField(uint8_t*& pointer, uint16_t& length, const uint8_t* value, uint16_t valueLength) {
  pointer = valueLength ? const_cast<uint8_t*>(value) : nullptr;
  length = valueLength;
}

// Trailing NUL bytes are not part of a name: list files and signed-file headers differ in
// whether they carry the terminator.
uint16_t nameLength(const uint8_t* bytes, uint16_t length) {
  while (length > 0 && bytes[length - 1] == 0) --length;
  // Only the tail is trimmed: the bytes 41 42 00 00 with length 4 give 2, while a NUL between
  // other bytes stays part of the name.
  return length;
}

// Tests the log level before formatting, because secSignerCmp calls this for each candidate it is
// given. The three lines appear together or not at all, depending on whether every value fits its
// buffer.
void logEntry(const char* prefix, const SecTrustListEntry* e) {
  if (!NUVLog_isDebugEnabled(secTallowLog())) return;
  char subject[1024], issuer[1024], serial[1024];
  if (copyBytesToStr(e->subjectName, e->subjectNameLength, subject, sizeof(subject)) &&
      copyBytesToStr(e->issuerName, e->issuerNameLength, issuer, sizeof(issuer)) &&
      copyBytesToHexString(e->serialNumber, e->serialNumberLength, serial, sizeof(serial))) {
    SEC_DEBUG("%s- SUBJECTNAME = \"%s\"", prefix, subject);
    SEC_DEBUG("%s- ISSUERNAME = \"%s\"", prefix, issuer);
    SEC_DEBUG("%s- SERIALNUMBER = \"%s\"", prefix, serial);
  }
}

// The value of the first "KEY=" (else "key=") in the name, up to ",", ";" or the end.
void dnValue(const char* name, unsigned length, const char* upper, const char* lower, const char** value,
             unsigned* valueLength) {
  *value = nullptr;
  *valueLength = 0;
  // The name need not be terminated: reading stops at the first NUL or after length bytes. Offsets
  // found in this copy are applied to the original, so the returned value points into name and
  // lives only as long as it does.
  std::string text(name, strnlen(name, length));
  size_t at = text.find(upper);
  // The lower-case key is tried only when the upper-case one is absent from the whole name; a
  // mixed form such as "Cn=" is not found.
  if (at == std::string::npos) at = text.find(lower);
  if (at == std::string::npos) return;
  const size_t keyLength = std::strlen(upper);
  size_t start = at + keyLength;
  // In "CN=abc,O=x" the key is at 0, so start is 3, the comma is at 6 and the value length is 3.
  // Without a separator the value runs to the end of the text.
  size_t end = text.find_first_of(",;", start);
  if (end == std::string::npos) end = text.size();
  *value = name + start;
  *valueLength = static_cast<unsigned>(end - start);
}

}  // namespace

masterTrustTable* secMasterTrustTable() { return &gTable; }

// Checks the five-byte opening field, then walks the other fields until they end exactly at the
// stated length. For 01 00 02 00 0A 04 00 02 00 01 the length is 10; the field at position 5 sets
// role 1 and moves the position on to 10. On success the length is at least 5 and never more than
// available, which is what lets the loaders advance by it without standing still or leaving their
// data.
int parseCTLRecord(SecTrustListEntry* entry, const uint8_t* data, unsigned available, uint16_t* recordLength) {
  static const char kName[] = "parseCTLRecord";
  if (entry == nullptr || data == nullptr || recordLength == nullptr) return CTL_ERR_INVALID_ARGS;
  std::memset(entry, 0, sizeof(*entry));
  *recordLength = 0;
  if (available < 1) return CTL_ERR_RECORD_FIELDS;
  if (data[0] != TAG_RECORD_LENGTH) {
    SEC_ERR("%s: first tag should be RECORD_LENGTH (0x%02x); got 0x%02x\n", kName, TAG_RECORD_LENGTH, data[0]);
    return CTL_ERR_MISSING_RECORD_LENGTH;
  }
  if (available < 5) return CTL_ERR_RECORD_FIELDS;
  const unsigned valueSize = getU16(data + 1);
  if (valueSize != 2) {
    SEC_ERR("%s: value size for RECORD_LENGTH must be 2; got %u instead\n", kName, valueSize);
    return CTL_ERR_INVALID_RECORD_LENGTH;
  }
  const unsigned length = getU16(data + 3);
  if (length > SEC_TL_MAX_RECORD_LENGTH) {
    SEC_ERR("%s: RECORD_LENGTH (%u) too big; max allowed is %u\n", kName, length, SEC_TL_MAX_RECORD_LENGTH);
    return CTL_ERR_INVALID_RECORD_LENGTH;
  }
  *recordLength = static_cast<uint16_t>(length);
  if (length < 5) return CTL_ERR_RECORD_FIELDS;
  // Nothing beyond the record or the supplied bytes is read.
  const unsigned end = length < available ? length : available;
  unsigned pos = 5;
  while (pos < length) {
    if (pos + 3 > end) return CTL_ERR_RECORD_FIELDS;
    const uint8_t tag = data[pos];
    const uint16_t fieldLength = getU16(data + pos + 1);
    const uint8_t* value = data + pos + 3;
    // A field reaching past the record fails the whole record instead of being cut short. With pos
    // below 4,096 and fieldLength at most 65,535, the sum cannot overflow.
    if (pos + 3 + fieldLength > end) return CTL_ERR_RECORD_FIELDS;
    switch (tag) {
      case TAG_SUBJECT_NAME: setField(entry->subjectName, entry->subjectNameLength, value, fieldLength); break;
      case TAG_ROLE:
        // A one-byte role is accepted too, and of a longer value only the first two bytes count.
        // An empty value leaves the role as it was, which is 0 (SEC_ROLE_KESP) after the initial
        // clearing.
        if (fieldLength >= 2) entry->role = getU16(value);
        else if (fieldLength == 1) entry->role = value[0];
        break;
      case TAG_ISSUER_NAME: setField(entry->issuerName, entry->issuerNameLength, value, fieldLength); break;
      case TAG_SERIAL_NUMBER: setField(entry->serialNumber, entry->serialNumberLength, value, fieldLength); break;
      case TAG_PUBLIC_KEY: setField(entry->publicKey, entry->publicKeyLength, value, fieldLength); break;
      case TAG_CERTIFICATE:
        // Tags 9 and 11 share one pointer and length, and certificateKind tells which form is
        // held. They must be set together: when a record carries both fields, the later one
        // decides both the bytes and the kind.
        setField(entry->certificate, entry->certificateLength, value, fieldLength);
        entry->certificateKind = 0;
        break;
      case TAG_CERTIFICATE_SHA1:
        setField(entry->certificate, entry->certificateLength, value, fieldLength);
        entry->certificateKind = 1;
        break;
      case TAG_NUMBER:
        if (fieldLength == 1) entry->tag12Value = value[0];
        else if (fieldLength == 2) entry->tag12Value = getU16(value);
        break;
      case 2:
      case 8:
      case 10:
        break;
      default:
        SEC_WARN("%s: skipping unknown tag: 0x%02x\n", kName, tag);
        break;
    }
    pos += 3u + fieldLength;
  }
  return pos == length ? CTL_SUCCESS : CTL_ERR_RECORD_FIELDS;
}

// Fills the fixed array in place and publishes the count only at the end, so a bad record among
// those read leaves an empty list, not half of one. The old entries are overwritten along the way,
// so after a failure the previous list has to be loaded again from its bytes.
int CTL_ParseCTLToTable(masterTrustTable* table, const uint8_t* data, unsigned length) {
  if (table == nullptr || data == nullptr || length == 0) return CTL_ERR_INVALID_ARGS;
  table->ctlCount = 0;
  unsigned pos = 0;
  uint16_t stored = 0;
  // With 128 entries stored the loop ends in success even if bytes remain; those are neither
  // parsed nor checked.
  while (pos < length && stored < SEC_CTL_MAX_ENTRIES) {
    uint16_t recordLength = 0;
    int rc = parseCTLRecord(&table->ctlEntries[stored], data + pos, length - pos, &recordLength);
    if (rc != CTL_SUCCESS) {
      table->ctlCount = 0;
      return rc;
    }
    ++stored;
    pos += recordLength;
  }
  table->ctlCount = stored;
  return CTL_SUCCESS;
}

// Does the same walk as CTL_ParseCTLToTable, but into a heap array that is kept between loads and
// never shrinks here. A failed load sets only the count to 0; the capacity still describes the
// array for the next attempt.
int ryvlLoadDataToTable(masterTrustTable* table, const uint8_t* data, unsigned length) {
  if (table == nullptr || data == nullptr || length == 0) return CTL_ERR_INVALID_ARGS;
  if (table->ryvlCapacity == 0) {
    table->ryvlEntries =
        static_cast<SecTrustListEntry*>(zprMalloc(SEC_RYVL_INITIAL_ENTRIES * sizeof(SecTrustListEntry)));
    if (table->ryvlEntries == nullptr) {
      SEC_ERR("RYVL_LOAD_DATA Failed to allocate table");
      return CTL_ERR_NO_MEMORY;
    }
    table->ryvlCapacity = SEC_RYVL_INITIAL_ENTRIES;
  }
  table->ryvlCount = 0;
  unsigned pos = 0;
  uint16_t stored = 0;
  while (pos < length) {
    uint16_t recordLength = 0;
    int rc = parseCTLRecord(&table->ryvlEntries[stored], data + pos, length - pos, &recordLength);
    if (rc != CTL_SUCCESS) {
      table->ryvlCount = 0;
      return rc;
    }
    ++stored;
    pos += recordLength;
    // Growing as soon as the last slot is filled keeps ryvlEntries[stored] valid for the next
    // record: storing the 32nd raises the capacity from 32 to 48, even if no record follows.
    // Growth can move the array, so entry pointers handed out by earlier lookups do not survive a
    // load.
    if (stored == table->ryvlCapacity) {
      const size_t oldSize = table->ryvlCapacity * sizeof(SecTrustListEntry);
      const unsigned newCapacity = table->ryvlCapacity + SEC_RYVL_GROW_ENTRIES;
      // The capacity is kept in 16 bits. Steps of 16 from 32 reach 65,520; the next would be
      // 65,536, which would be stored as 0 and make the following load allocate a new array over
      // the old pointer.
      if (newCapacity > 0xFFFF) {
        SEC_ERR("RYVL_LOAD_DATA Failed to resize table");
        table->ryvlCount = 0;
        return CTL_ERR_NO_MEMORY;
      }
      void* grown = zprRealloc(table->ryvlEntries, oldSize, newCapacity * sizeof(SecTrustListEntry));
      if (grown == nullptr) {
        SEC_ERR("RYVL_LOAD_DATA Failed to resize table");
        table->ryvlCount = 0;
        return CTL_ERR_NO_MEMORY;
      }
      table->ryvlEntries = static_cast<SecTrustListEntry*>(grown);
      table->ryvlCapacity = static_cast<uint16_t>(newCapacity);
    }
  }
  table->ryvlCount = stored;
  return CTL_SUCCESS;
}

// Calls match on one entry after another under the mutex and stops at the first 0, so the order of
// the three loops decides which of several fitting entries wins. The key is used only during the
// call and may live on the caller's stack.
SecTrustListEntry* secFindTrustListItem(const SecTrustListEntry* key, SecTrustMatchFunction match) {
  if (key == nullptr || match == nullptr) return nullptr;
  char subject[1024], issuer[1024], serial[1024];
  // The key's text is prepared before the lock is taken. A name or serial number too long for its
  // buffer only turns the tracing off; the match function works on the raw bytes.
  const bool logging = NUVLog_isDebugEnabled(secTallowLog()) &&
                       copyBytesToStr(key->subjectName, key->subjectNameLength, subject, sizeof(subject)) &&
                       copyBytesToStr(key->issuerName, key->issuerNameLength, issuer, sizeof(issuer)) &&
                       copyBytesToHexString(key->serialNumber, key->serialNumberLength, serial, sizeof(serial));
  SecTrustListEntry* found = nullptr;
  zprGetMutex(trustListMutex);
  masterTrustTable& t = gTable;
  if (logging) {
    SEC_DEBUG("Searching CTL File for entry with Role: %s, SUBJECTNAME = \"%s\", ISSUERNAME= \"%s\", SERIALNUMBER = \"%s\"",
              convertRoleToString(key->role), subject, issuer, serial);
    SEC_DEBUG("# CTL Entries: %d", t.ctlCount);
  }
  for (unsigned i = 0; i < t.ctlCount && !found; ++i) {
    if (logging) SEC_DEBUG(" --- Looking at CTL Entry: %d", i);
    if (match(key, &t.ctlEntries[i]) == 0) {
      found = &t.ctlEntries[i];
      if (logging) SEC_DEBUG(" --- Found match in CTL Entry: %d", i);
    }
  }
  for (unsigned i = 0; i < t.ryvlCount && !found; ++i)
    if (match(key, &t.ryvlEntries[i]) == 0) found = &t.ryvlEntries[i];
  for (unsigned i = 0; i < t.configCount && i < SEC_CONFIG_MAX_ENTRIES && !found; ++i)
    if (match(key, &t.configEntries[i]) == 0) found = &t.configEntries[i];
  zprReleaseMutex(trustListMutex);
  return found;
}

// Needs nothing in the key but the role. An entry of role 2 answers for keys of role 1 and role 3,
// because it stands for both services; the reverse does not hold, as a key of role 2 matches only
// an entry of role 2.
int checkServerSecure(const SecTrustListEntry* key, const SecTrustListEntry* entry) {
  const bool rolesAgree =
      key->role == entry->role ||
      ((key->role == SEC_ROLE_TFTP || key->role == SEC_ROLE_ORVEX) && entry->role == SEC_ROLE_ORVEX_TFTP);
  if (!rolesAgree) return 1;
  return (entry->certificateLength != 0 || entry->certificateKind == 1) ? 0 : 1;
}

// Compares role, serial number and issuer in that order and stops at the first difference. Key and
// entry are not interchangeable: the key holds the role wanted, the entry the role granted, so a
// key of role 3 accepts an entry of role 2 but not the other way round.
int secSignerCmp(const SecTrustListEntry* key, const SecTrustListEntry* entry) {
  SEC_DEBUG(" - Role: %s", convertRoleToString(entry->role));
  logEntry(" ", entry);
  const uint8_t role = static_cast<uint8_t>(entry->role);
  SecRoles roles = {&role, 1};
  // SecRoles holds one-byte roles, so a larger value must be refused before the comparison: 0x0103
  // would otherwise be cut to 3 and pass for SEC_ROLE_TFTP.
  if (entry->role > 0xFF || !secIsRoleMatch(static_cast<int>(key->role), &roles)) return 1;
  SEC_DEBUG("Roles match, checking serial numbers.");
  if (key->serialNumberLength != entry->serialNumberLength ||
      (key->serialNumberLength && std::memcmp(key->serialNumber, entry->serialNumber, key->serialNumberLength) != 0)) {
    SEC_DEBUG("Serial Numbers don't match.");
    return 1;
  }
  SEC_DEBUG("Serial Numbers match.");
  // Serial numbers are unique only per issuer: a certificate of another CA with the same
  // serial must not stand in for the listed one.
  const uint16_t keyIssuer = key->issuerName ? nameLength(key->issuerName, key->issuerNameLength) : 0;
  const uint16_t entryIssuer = entry->issuerName ? nameLength(entry->issuerName, entry->issuerNameLength) : 0;
  // The trimmed issuers are compared byte for byte, so the same name parts in another order do not
  // match here, unlike in secCompareDNs.
  if (keyIssuer != entryIssuer || (keyIssuer && std::memcmp(key->issuerName, entry->issuerName, keyIssuer) != 0)) {
    SEC_DEBUG("Issuer names don't match.");
    return 1;
  }
  return 0;
}

// Server types are not role numbers (SEC_SERVER_TFTP is 0, its role is 3), hence the mapping. The
// -1 for a bad type also counts as true in a plain condition, so callers should compare with 1.
int secIsServerSecure(int type) {
  SecTrustListEntry key;
  std::memset(&key, 0, sizeof(key));
  switch (type) {
    case SEC_SERVER_TFTP: key.role = SEC_ROLE_TFTP; break;
    case SEC_SERVER_ORVEX: key.role = SEC_ROLE_ORVEX; break;
    case SEC_SERVER_BOCQ: key.role = SEC_ROLE_BOCQ; break;
    case SEC_SERVER_QUIL: key.role = SEC_ROLE_QUIL; break;
    default:
      SEC_ERR("Invalid SecServerType passed to secIsServerSecure");
      return -1;
  }
  return secFindTrustListItem(&key, checkServerSecure) ? 1 : 0;
}

namespace {
bool roleSecured(unsigned role) {
  SecTrustListEntry key;
  std::memset(&key, 0, sizeof(key));
  key.role = role;
  return secFindTrustListItem(&key, checkServerSecure) != nullptr;
}
}  // namespace

// A loaded CTL is enough for true. Without one, the table must secure both the QUIL and the TFTP
// role; one of the two alone gives false.
bool ctlValidationRequired() {
  zprGetMutex(trustListMutex);
  const bool haveCtl = gTable.ctlCount != 0;
  // Released before roleSecured runs, because secFindTrustListItem takes the same mutex. The table
  // can change between the two steps, so the answer is only a snapshot.
  zprReleaseMutex(trustListMutex);
  if (haveCtl) return true;
  return roleSecured(SEC_ROLE_QUIL) && roleSecured(SEC_ROLE_TFTP);
}

// An entry of role 2 satisfies this as well as one of role 3, through the role rule in
// checkServerSecure.
bool ryvlValidationRequired() { return roleSecured(SEC_ROLE_TFTP); }

// Tells whether one of the granted roles covers the wanted one. Wanting 1 is met by 1 or 2,
// wanting 3 by 3 or 2, and wanting 51 by 51, 0, 2 or 3; other roles need an equal value.
// SEC_ROLE_ANY passes even with an empty list, but the argument check comes first, so a null list
// is still refused.
bool secIsRoleMatch(int role, const SecRoles* roles) {
  if (roles == nullptr || (roles->count && roles->roles == nullptr)) {
    SEC_ERR("Security role match - invalid roles parameter.");
    return false;
  }
  if (role == SEC_ROLE_ANY) return true;
  for (unsigned i = 0; i < roles->count; ++i) {
    const unsigned r = roles->roles[i];
    if (role == SEC_ROLE_ORVEX) {
      if (r == SEC_ROLE_ORVEX || r == SEC_ROLE_ORVEX_TFTP) return true;
    } else if (role == SEC_ROLE_RYVL_SIGNER) {
      if (r == SEC_ROLE_RYVL_SIGNER || secSpecialRoleMatch(role, r)) return true;
    } else if (static_cast<unsigned>(role) == r || (role == SEC_ROLE_TFTP && r == SEC_ROLE_ORVEX_TFTP)) {
      return true;
    }
  }
  return false;
}

// Lets an entry listed for role 0, 2 or 3 act as signer of an identity list without carrying role
// 51 itself. Role 1 alone is not enough.
bool secSpecialRoleMatch(int role, unsigned candidate) {
  return role == SEC_ROLE_RYVL_SIGNER &&
         (candidate == SEC_ROLE_KESP || candidate == SEC_ROLE_ORVEX_TFTP || candidate == SEC_ROLE_TFTP);
}

const char* convertRoleToString(unsigned role) {
  switch (role) {
    case SEC_ROLE_KESP: return "SEC_ROLE_KESP";
    case SEC_ROLE_ORVEX: return "SEC_ROLE_ORVEX";
    case SEC_ROLE_ORVEX_TFTP: return "SEC_ROLE_ORVEX_TFTP";
    case SEC_ROLE_TFTP: return "SEC_ROLE_TFTP";
    case SEC_ROLE_TRELL: return "SEC_ROLE_TRELL";
    case SEC_ROLE_BOCQ: return "SEC_ROLE_BOCQ";
    case SEC_ROLE_FIREWALL: return "SEC_ROLE_FIREWALL";
    case SEC_ROLE_GEN_APP: return "SEC_ROLE_GEN_APP";
    case SEC_ROLE_QUIL: return "SEC_ROLE_QUIL";
    case SEC_MAX_ROLE: return "SEC_MAX_ROLE";
    case SEC_ROLE_ANY: return "SEC_ROLE_ANY";
    default: return "UNKNOWN";
  }
}

// Counts and digests are copied under a single hold of the mutex, so they belong to the same state
// of the table.
int secGetTrustListInfo(SecTrustListInfo* info) {
  if (info == nullptr) {
    SEC_ERR("SecTrustListInfo buffer is NULL");
    return -1;
  }
  zprGetMutex(trustListMutex);
  info->ctlCount = gTable.ctlCount;
  info->ryvlCount = gTable.ryvlCount;
  info->configCount = gTable.configCount;
  std::memcpy(info->ctlDigest, gTable.ctlDigest, 20);
  std::memcpy(info->ryvlDigest, gTable.ryvlDigest, 20);
  zprReleaseMutex(trustListMutex);
  return 0;
}

// Copies the entry while the mutex is held, so the result stays usable after the list is replaced,
// unlike a pointer from secFindTrustListItem.
int secGetTrustListItem(int source, unsigned index, SecTrustListItem* out) {
  if (out == nullptr) return 6;
  zprGetMutex(trustListMutex);
  const SecTrustListEntry* entry = nullptr;
  if (source == 0 && index < gTable.ctlCount) entry = &gTable.ctlEntries[index];
  else if (source == 1 && index < gTable.ryvlCount) entry = &gTable.ryvlEntries[index];
  else if (source == 2 && index < gTable.configCount && index < SEC_CONFIG_MAX_ENTRIES)
    entry = &gTable.configEntries[index];
  if (entry == nullptr) {
    zprReleaseMutex(trustListMutex);
    SEC_ERR("TL: Index Out of bound");
    return 6;
  }
  // This clearing supplies the terminators: at most 255 of the 256 bytes are copied, so the last
  // one stays NUL. Longer names are cut, and a serial number over 20 bytes is cut with
  // serialNumberLength reporting 20.
  std::memset(out, 0, sizeof(*out));
  out->role = entry->role;
  const unsigned subject = entry->subjectNameLength < 255 ? entry->subjectNameLength : 255;
  if (entry->subjectName) std::memcpy(out->subjectName, entry->subjectName, subject);
  const unsigned issuer = entry->issuerNameLength < 255 ? entry->issuerNameLength : 255;
  if (entry->issuerName) std::memcpy(out->issuerName, entry->issuerName, issuer);
  const unsigned serial = entry->serialNumberLength < 20 ? entry->serialNumberLength : 20;
  if (entry->serialNumber) std::memcpy(out->serialNumber, entry->serialNumber, serial);
  out->serialNumberLength = serial;
  std::memcpy(out->fingerprint, entry->fingerprint, 20);
  zprReleaseMutex(trustListMutex);
  return 0;
}

// A missing value is not a failure: it yields an empty text and true, so entries without a name
// can still be logged. The count must stay below size to leave room for the terminator; 1,023
// bytes fit a buffer of 1,024.
bool copyBytesToStr(const void* bytes, unsigned count, char* text, unsigned size) {
  static const char kName[] = "copyBytesToStr";
  if (size <= 1) {
    SEC_ERR("[%s] stringBufferSize too small: %d.", kName, size);
    return false;
  }
  if (bytes == nullptr || count == 0) {
    if (text != nullptr) {
      SEC_WARN("[%s] Passed NULL value for pStrBuffer.", kName);
      text[0] = '\0';
      return true;
    }
    SEC_ERR("[%s] Passed NULL value for pStrBuffer.", kName);
    return false;
  }
  if (text == nullptr || count >= size) {
    SEC_ERR("[%s] Unsupported value specified for byteBufferSize: %lu or stringBufferSize: %lu.", kName,
            static_cast<unsigned long>(count), static_cast<unsigned long>(size));
    return false;
  }
  std::memcpy(text, bytes, count);
  text[count] = '\0';
  return true;
}

// Missing bytes give an empty text and true. Three bytes take 8 characters and a terminator,
// exactly 3 times 3, so a buffer of 1,024 holds up to 341 bytes.
bool copyBytesToHexString(const uint8_t* bytes, unsigned count, char* text, unsigned size) {
  static const char kName[] = "copyBytesToHexString";
  if (text == nullptr) {
    SEC_ERR("[%s] Passed NULL values.", kName);
    return false;
  }
  if (bytes == nullptr || count == 0) {
    if (size > 0) text[0] = '\0';
    return true;
  }
  if (3ul * count > size) {  // 3 * count - 1 characters and the terminator
    SEC_ERR("[%s] Unsupported value specified for byteBufferSize: %lu or stringBufferSize: %lu.", kName,
            static_cast<unsigned long>(count), static_cast<unsigned long>(size));
    return false;
  }
  static const char kHex[] = "0123456789ABCDEF";
  char* p = text;
  for (unsigned i = 0; i < count; ++i) {
    if (i) *p++ = ':';
    *p++ = kHex[bytes[i] >> 4];
    *p++ = kHex[bytes[i] & 15];
  }
  *p = '\0';
  return true;
}

// Returns 1 for success, the opposite of the 0 used by the loaders. Empty input is refused, not
// hashed, and a negative length is caught before the cast to size_t could make it huge.
int sec_compute_sha1_hash(uint8_t digest[20], const uint8_t* data, int length) {
  if (digest == nullptr || data == nullptr || length <= 0) return 0;
  unsigned size = 0;
  return EVP_Digest(data, static_cast<size_t>(length), digest, &size, EVP_sha1(), nullptr) == 1 && size == 20;
}

// Order and other parts do not matter: "CN=a,O=b" equals "O=b;CN=a;L=c". The values themselves are
// compared case-sensitively, and a key missing from both names counts as equal.
int secCompareDNs(const char* a, unsigned aLength, const char* b, unsigned bLength) {
  static const char* const kKeys[3][2] = {{"CN=", "cn="}, {"OU=", "ou="}, {"O=", "o="}};
  if (a == nullptr || b == nullptr) return 1;
  for (const auto& key : kKeys) {
    const char *va, *vb;
    unsigned la, lb;
    dnValue(a, aLength, key[0], key[1], &va, &la);
    dnValue(b, bLength, key[0], key[1], &vb, &lb);
    if (la != lb || (la && std::memcmp(va, vb, la) != 0)) return 1;
  }
  return 0;
}

long secGetFileSize(const char* path) {
  FILE* file = path ? std::fopen(path, "rb") : nullptr;
  if (file == nullptr) {
    SEC_ERR("file I/O failure or file not found: %s \n", path ? path : "");
    return 3;
  }
  long size = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  std::fclose(file);
  return size;
}

// The result is written only after the whole file has been read, so a failure leaves the caller's
// struct unchanged and nothing to release.
int secLoadFile(const char* path, SecFileBuffer* file) {
  static const char kName[] = "Load File";
  if (path == nullptr || file == nullptr) {
    SEC_ERR("NULL arg(s)");
    return -1;
  }
  FILE* in = std::fopen(path, "rb");
  if (in == nullptr) {
    SEC_ERR("%s:  file I/O failure or file not found: %s \n", kName, path);
    return 3;
  }
  long size = -1;
  if (std::fseek(in, 0, SEEK_END) == 0) size = std::ftell(in);
  // Catches the -1 of a failed seek or ftell together with the empty file, so the allocation below
  // never has size 0.
  if (size <= 0 || std::fseek(in, 0, SEEK_SET) != 0) {
    std::fclose(in);
    SEC_ERR("%s:  Invalid file size: %s \n", kName, path);
    return 3;
  }
  uint8_t* buffer = static_cast<uint8_t*>(zprMalloc(static_cast<size_t>(size)));
  if (buffer == nullptr) {
    std::fclose(in);
    SEC_ERR("%s: Malloc failed for file buffer\n", kName);
    return 1;
  }
  if (std::fread(buffer, 1, static_cast<size_t>(size), in) != static_cast<size_t>(size)) {
    std::fclose(in);
    zprFree(buffer);
    SEC_ERR("file Read failure : %s \n", path);
    return 1;
  }
  std::fclose(in);
  file->buffer = buffer;
  file->length = static_cast<uint32_t>(size);
  return 0;
}

// Releases the bytes but not the struct, and resets it so that no stale pointer stays behind.
int secFreeFile(SecFileBuffer* file) {
  if (file) {
    zprFree(file->buffer);
    file->buffer = nullptr;
    file->length = 0;
  }
  return 0;
}
