#ifndef SPROCALL_RIJNDAEL_API_H
#define SPROCALL_RIJNDAEL_API_H
/*
 * AES (FIPS-197) block cipher with the C interface of the classic Rijndael reference API:
 * key and cipher instances, ECB and CBC with PKCS#7 padding (padEncrypt / padDecrypt), and
 * the raw round functions. Keys and IVs are given as hexadecimal text.
 *
 * Results: 1 (TRUE) or a byte count on success, one of the negative BAD_* codes on failure.
 * Stateless apart from the instances the caller owns; callable from any thread.
 */
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define DIR_ENCRYPT 0
#define DIR_DECRYPT 1
#define MODE_ECB 1
#define MODE_CBC 2
#define MODE_CFB1 3
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#define BAD_KEY_DIR -1         /* direction is neither encrypt nor decrypt */
#define BAD_KEY_MAT -2         /* key length not 128/192/256, or key text not hexadecimal */
#define BAD_KEY_INSTANCE -3    /* no key instance */
#define BAD_CIPHER_MODE -4     /* mode outside ECB..CFB1 */
#define BAD_CIPHER_STATE -5    /* missing instance, key of the wrong direction, unusable mode */
#define BAD_BLOCK_LENGTH -6    /* (unused; kept for the numbering) */
#define BAD_CIPHER_INSTANCE -7 /* no cipher instance, or IV text not hexadecimal */
#define BAD_DATA -8            /* ciphertext length not a multiple of 16, or bad padding */
#define BAD_OTHER -9

#define MAXKC (256 / 32)
#define MAXKB (256 / 8)
#define MAXNR 14
#define MAX_KEY_SIZE 64 /* hex characters of the longest key */
#define MAX_IV_SIZE 16  /* bytes */

typedef struct {
  unsigned char direction;            /* DIR_ENCRYPT or DIR_DECRYPT */
  int keyLen;                         /* bits */
  char keyMaterial[MAX_KEY_SIZE + 1]; /* the key as hexadecimal text */
  int Nr;                             /* rounds */
  uint32_t rk[4 * (MAXNR + 1)];       /* schedule for the direction */
  uint32_t ek[4 * (MAXNR + 1)];       /* encryption schedule */
} keyInstance;

typedef struct {
  unsigned char mode;             /* MODE_ECB, MODE_CBC or MODE_CFB1 */
  unsigned char IV[MAX_IV_SIZE];  /* may be overwritten by the caller after cipherInit */
} cipherInstance;

int makeKey(keyInstance* key, unsigned char direction, int keyLen, const char* keyMaterial);
int cipherInit(cipherInstance* cipher, unsigned char mode, const char* IV);

/* Unpadded block operations; inputLen is in bits and must be a multiple of 128. */
int blockEncrypt(cipherInstance* cipher, keyInstance* key, const unsigned char* input,
                 int inputLen, unsigned char* outBuffer);
int blockDecrypt(cipherInstance* cipher, keyInstance* key, const unsigned char* input,
                 int inputLen, unsigned char* outBuffer);

/* PKCS#7-padded operations; lengths in bytes. padEncrypt writes 16 * (inputOctets / 16 + 1)
 * bytes; padDecrypt writes and returns the plaintext length. */
int padEncrypt(cipherInstance* cipher, keyInstance* key, const unsigned char* input,
               int inputOctets, unsigned char* outBuffer);
int padDecrypt(cipherInstance* cipher, keyInstance* key, const unsigned char* input,
               int inputOctets, unsigned char* outBuffer);

/* Round functions. Each returns the number of rounds (10, 12 or 14), or 0 for a bad size. */
int rijndaelKeySetupEnc(uint32_t rk[/*4*(Nr + 1)*/], const uint8_t cipherKey[], int keyBits);
int rijndaelKeySetupDec(uint32_t rk[/*4*(Nr + 1)*/], const uint8_t cipherKey[], int keyBits);
void rijndaelEncrypt(const uint32_t rk[], int Nr, const uint8_t pt[16], uint8_t ct[16]);
void rijndaelDecrypt(const uint32_t rk[], int Nr, const uint8_t ct[16], uint8_t pt[16]);

#ifdef __cplusplus
}
#endif

#endif /* SPROCALL_RIJNDAEL_API_H */
