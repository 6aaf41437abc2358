#pragma once
// Trust lists: the one in-memory table of every certificate the call-control server vouches
// for, filled from the two signed list files (the certificate trust list, CTL, and the
// identity trust list, Ryvl) and from up to three certificates configured on the device.
//
// List body: after the signed-file header (auth_header.h) a sequence of records, one per
// certificate. A record is a sequence of fields, each tag (1 byte), length (2 bytes,
// big-endian), value. The first field is always RECORD_LENGTH (tag 1, length 2) giving the
// size of the whole record, itself included, at most 4,096 bytes. Then, in any order:
//   3 subject name   4 role (2 bytes, big-endian)   5 issuer name   6 serial number
//   7 RSA public key (PKCS #1 DER)   9 certificate (DER)   11 SHA-1 of the DER certificate
//   12 a number of 1 or 2 bytes      2, 8, 10 unused (skipped silently); others skipped with
//   a warning. A later field of the same tag replaces the earlier one.
//
// Entries read from a list point into that list's data buffer (sec_trust_install.h), which
// must outlive them; configured entries own copies (sec_trust_session.h).
//
// Threading: every read and write of the table happens under trustListMutex; the match
// functions run with it held and must not take it again. A returned entry stays valid until
// its list is next replaced or cleared.

#include <cstdint>

#include "sipstack/common/zpr_mutex.h"

/// Trust-list roles.
typedef unsigned SecRole;
enum {
  SEC_ROLE_KESP = 0,
  SEC_ROLE_ORVEX = 1,       // call-control server
  SEC_ROLE_ORVEX_TFTP = 2,  // call-control server that also serves configuration files
  SEC_ROLE_TFTP = 3,
  SEC_ROLE_TRELL = 4,  // certificate enrolment service
  SEC_ROLE_BOCQ = 5,   // branch-survivable server
  SEC_ROLE_FIREWALL = 6,
  SEC_ROLE_GEN_APP = 7,
  SEC_ROLE_QUIL = 21,  // trust verification service
  SEC_MAX_ROLE = 22,
  SEC_ROLE_ANY = 23,
  SEC_ROLE_RYVL_SIGNER = 51,  // signer of an identity trust list (no printable name)
};

/// Server kinds of secIsServerSecure.
typedef enum {
  SEC_SERVER_TFTP = 0,
  SEC_SERVER_ORVEX = 1,
  SEC_SERVER_BOCQ = 2,
  SEC_SERVER_QUIL = 3,
} SecServerType;

#define SEC_CTL_MAX_ENTRIES 128
#define SEC_CONFIG_MAX_ENTRIES 3
#define SEC_RYVL_INITIAL_ENTRIES 32
#define SEC_RYVL_GROW_ENTRIES 16
#define SEC_TL_MAX_RECORD_LENGTH 4096

/// Results of the record parser and the loaders.
enum {
  CTL_SUCCESS = 0,
  CTL_ERR_INVALID_ARGS = 1,
  CTL_ERR_NO_MEMORY = 7,
  CTL_ERR_MISSING_RECORD_LENGTH = 26,
  CTL_ERR_INVALID_RECORD_LENGTH = 27,
  CTL_ERR_UNKNOWN_ROLE = 28,
  CTL_ERR_RECORD_FIELDS = 29,  // fields do not end exactly at the record's length
  CTL_ERR_UNKNOWN_TAG = 30,
};

/// One entry of the table, and the search key of a lookup (role, subject, issuer and serial
/// set, the rest zero).
struct SecTrustListEntry {
  uint32_t role;
  uint8_t* subjectName;
  uint16_t subjectNameLength;
  uint8_t* issuerName;
  uint16_t issuerNameLength;
  uint8_t* serialNumber;
  uint16_t serialNumberLength;
  uint8_t* publicKey;  // PKCS #1 RSAPublicKey DER
  uint16_t publicKeyLength;
  uint8_t fingerprint[20];   // configured entries: MD5 of the certificate, then zeros
  uint32_t certificateKind;  // 0: certificate holds the DER; 1: its SHA-1 digest
  uint8_t* certificate;
  uint16_t certificateLength;
  uint32_t tag12Value;
};

struct masterTrustTable {
  uint16_t ctlCount;
  uint16_t ryvlCount;
  uint16_t configCount;
  SecTrustListEntry ctlEntries[SEC_CTL_MAX_ENTRIES];
  SecTrustListEntry* ryvlEntries;
  uint16_t ryvlCapacity;
  SecTrustListEntry configEntries[SEC_CONFIG_MAX_ENTRIES + 1];
  uint8_t ctlDigest[20];
  uint8_t ryvlDigest[20];
};

struct SecTrustListInfo {
  uint32_t ctlCount;
  uint32_t ryvlCount;
  uint32_t configCount;
  uint8_t ctlDigest[20];
  uint8_t ryvlDigest[20];
};

struct SecTrustListItem {
  uint32_t role;
  char subjectName[256];
  char issuerName[256];
  uint8_t serialNumber[20];
  uint32_t serialNumberLength;
  uint8_t fingerprint[20];
};

struct SecRoles {
  const uint8_t* roles;
  uint16_t count;
};

/// A file read whole by secLoadFile.
struct SecFileBuffer {
  uint8_t* buffer;
  uint32_t length;
};

/// The process's table and its two locks ("TRUST_LIST_LOCK", "TRUST_LIST_FILE_LOCK"; null
/// until created by initMasterTrustTable or initTrustListMutex).
masterTrustTable* secMasterTrustTable();
extern zprMutex_t trustListMutex;
extern zprMutex_t trustListFileLock;

/// Parses the record at `data` (of which `available` bytes may be read) into `entry` (cleared
/// first) and reports its length (0 on failure). 0, 1 missing argument, 26, 27 or 29.
int parseCTLRecord(SecTrustListEntry* entry, const uint8_t* data, unsigned available,
                   uint16_t* recordLength);
/// Loads records into the CTL part of `table` (at most 128; the rest are ignored). 0 or the
/// record parser's result (the count is then 0); 1 for missing arguments.
int CTL_ParseCTLToTable(masterTrustTable* table, const uint8_t* data, unsigned length);
/// Loads records into the Ryvl part, growing its array by 16 entries as needed. 0, 1, 7 when
/// memory is short, or the parser's result.
int ryvlLoadDataToTable(masterTrustTable* table, const uint8_t* data, unsigned length);

typedef int (*SecTrustMatchFunction)(const SecTrustListEntry* key, const SecTrustListEntry* entry);
/// The first entry (CTL, then Ryvl, then configured) for which `match` returns 0; null.
SecTrustListEntry* secFindTrustListItem(const SecTrustListEntry* key, SecTrustMatchFunction match);
/// Match functions: 0 match, 1 no match.
int checkServerSecure(const SecTrustListEntry* key, const SecTrustListEntry* entry);
/// Role, serial number and issuer name must all agree.
int secSignerCmp(const SecTrustListEntry* key, const SecTrustListEntry* entry);

/// 1 when the table secures that kind of server, 0 when not, -1 for a bad type.
int secIsServerSecure(int type);
bool ctlValidationRequired();
bool ryvlValidationRequired();

bool secIsRoleMatch(int role, const SecRoles* roles);
bool secSpecialRoleMatch(int role, unsigned candidate);
/// The role's name; "UNKNOWN" for values without one (51 included).
const char* convertRoleToString(unsigned role);

int secGetTrustListInfo(SecTrustListInfo* info);
/// Copies entry `index` of source 0 (CTL), 1 (Ryvl) or 2 (configured): 0, or 6 when the
/// index is out of range or the source unknown.
int secGetTrustListItem(int source, unsigned index, SecTrustListItem* out);

bool copyBytesToStr(const void* bytes, unsigned count, char* text, unsigned size);
/// "0A:1B:FF" for the bytes 0A 1B FF.
bool copyBytesToHexString(const uint8_t* bytes, unsigned count, char* text, unsigned size);
/// Non-zero on success.
int sec_compute_sha1_hash(uint8_t digest[20], const uint8_t* data, int length);

/// Distinguished names compared by their CN, OU and O values: 0 equal, 1 not.
int secCompareDNs(const char* a, unsigned aLength, const char* b, unsigned bLength);

/// Reads a file whole: 0; -1 missing argument; 3 not found, unreadable size or empty; 1 no
/// memory or a short read. Release with secFreeFile.
int secLoadFile(const char* path, SecFileBuffer* file);
int secFreeFile(SecFileBuffer* file);
/// The size, or 3 when the file does not open.
long secGetFileSize(const char* path);
