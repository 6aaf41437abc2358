#pragma once
// The security library's portability glue: memory, files and the raw manufacturing-certificate
// data, over the C library and POSIX. It shares the zpr prefix with the SIP stack's layer but
// is a separate set of functions; the library takes only sleeping, mutexes and select from
// the stack's layer.
//
// The wrappers return the host call's result unchanged and log nothing, except where stated.
// Every function may be called from any thread.

#include <cstddef>
#include <cstdint>
#include <cstdio>

/// Zeroed memory (calloc), or null.
void* zprMalloc(size_t size);
/// Releases memory from zprMalloc/zprRealloc; null is ignored.
void zprFree(void* memory);
/// Grows (or shrinks) a block from zprMalloc to `newSize` bytes; the bytes beyond `oldSize`
/// are zeroed like zprMalloc's. Null when memory is short: the old block is then untouched.
void* zprRealloc(void* memory, size_t oldSize, size_t newSize);

FILE* zprOpenFile(const char* path, const char* mode);
int zprCloseFile(FILE* file);
size_t zprReadFile(void* buffer, size_t size, size_t count, FILE* file);
size_t zprWriteFile(const void* bytes, size_t size, size_t count, FILE* file);
int zprSeekFile(FILE* file, long offset, int whence);
long zprTellFile(FILE* file);
int zprAccess(const char* path, int mode);
int zprRename(const char* from, const char* to);
/// 0 for no path; -1 (access's result) when the file does not exist; otherwise unlink's result.
int zprDeleteFile(const char* path);
/// 0 when the path exists (its mode is left alone); otherwise mkdir with mode 0700.
int zprCreateDirectory(const char* path);
/// Mode 0600 on an existing file: 0; -1 for a missing path or file, or a failing chmod (logged).
int zprProtectFile(const char* path);
/// Size in bytes; -1 for no path, a missing file or a failing open.
long zprFileLength(const char* path);
/// Copies `from` to `to` in 2,048-byte blocks: 0, or -1 (logged). A failed copy may leave a
/// partial destination.
int zprFileCopy(const char* from, const char* to);

/// The raw manufacturing-certificate data is not available on this platform: both log
/// "MIC cert/key file not supported" and report nothing (0 bytes).
int zprReadRawSecureData(uint8_t* buffer, int length);
int zprGetRawSecureDataLen();
