/*
 * Passes memory and file calls to the C library and POSIX. The stream wrappers turn a null FILE
 * into a result the host call could give itself, so a failed open can flow through them. The path
 * helpers test that a name exists before they act on it, and the copy takes its block from the
 * allocator here.
 */
#include "security/sec_glue.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "security/sec_log.h"

void* zprMalloc(size_t size) { return std::calloc(1, size); }

void zprFree(void* memory) { std::free(memory); }

// The block does not record its size, so the caller must pass the true old one: growing from 10 to
// 16 bytes clears bytes 10 to 15, while shrinking clears nothing.
void* zprRealloc(void* memory, size_t oldSize, size_t newSize) {
  // With size 0, realloc may free the block and return null, which a caller would take for lack of
  // memory and then free the block again; asking for 1 byte avoids that.
  void* grown = std::realloc(memory, newSize == 0 ? 1 : newSize);
  if (grown == nullptr) {
    secLogf(secEccLog(), NUVLogLevel_Error, __FILE__, __LINE__, __func__,
            "zprRealloc: no memory for %zu bytes", newSize);
    return nullptr;
  }
  if (newSize > oldSize) std::memset(static_cast<uint8_t*>(grown) + oldSize, 0, newSize - oldSize);
  return grown;
}

FILE* zprOpenFile(const char* path, const char* mode) {
  if (path == nullptr || mode == nullptr) return nullptr;
  return std::fopen(path, mode);
}

int zprCloseFile(FILE* file) { return file ? std::fclose(file) : EOF; }

size_t zprReadFile(void* buffer, size_t size, size_t count, FILE* file) {
  return file ? std::fread(buffer, size, count, file) : 0;
}

size_t zprWriteFile(const void* bytes, size_t size, size_t count, FILE* file) {
  return file ? std::fwrite(bytes, size, count, file) : 0;
}

int zprSeekFile(FILE* file, long offset, int whence) { return file ? std::fseek(file, offset, whence) : -1; }

long zprTellFile(FILE* file) { return file ? std::ftell(file) : -1; }

int zprAccess(const char* path, int mode) { return path ? access(path, mode) : -1; }

int zprRename(const char* from, const char* to) { return (from && to) ? std::rename(from, to) : -1; }

int zprDeleteFile(const char* path) {
  if (path == nullptr) return 0;
  int present = access(path, F_OK);
  if (present != 0) return present;
  return unlink(path);
}

// Makes one level only: mkdir fails when the parent directory is absent.
int zprCreateDirectory(const char* path) {
  if (path == nullptr) return -1;
  if (access(path, F_OK) == 0) return 0;
  return mkdir(path, 0700);
}

int zprProtectFile(const char* path) {
  if (path == nullptr || access(path, F_OK) != 0) return -1;
  if (chmod(path, S_IRUSR | S_IWUSR) != 0) {
    SEC_ERR("Failed to change the file mode %s\n", path);
    return -1;
  }
  return 0;
}

long zprFileLength(const char* path) {
  if (path == nullptr || access(path, F_OK) != 0) return -1;
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return -1;
  // Stays -1 when the seek to the end fails, so that failure looks the same as a failed open.
  long size = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  std::fclose(file);
  return size;
}

int zprFileCopy(const char* from, const char* to) {
  static const char kName[] = "File Copy";
  if (from == nullptr || to == nullptr || access(from, F_OK) != 0) {
    SEC_ERR("%s:filename provided is invalid ", kName);
    return -1;
  }
  FILE* in = std::fopen(from, "rb");
  if (in == nullptr) {
    SEC_ERR("%s:Error in opening file %s to read ", kName, from);
    return -1;
  }
  FILE* out = std::fopen(to, "wb");
  if (out == nullptr) {
    SEC_ERR("%s:Error in opening file %s to write ", kName, to);
    std::fclose(in);
    return -1;
  }
  std::unique_ptr<uint8_t, void (*)(void*)> buffer(static_cast<uint8_t*>(zprMalloc(2048)), zprFree);
  int result = 0;
  if (!buffer) {
    SEC_ERR("%s: memory allocation failed", kName);
    result = -1;
  } else {
    size_t got;
    // Writing the count just read keeps the length exact: 5,000 bytes go out as 2,048, 2,048 and
    // 904.
    while ((got = std::fread(buffer.get(), 1, 2048, in)) > 0) {
      if (std::fwrite(buffer.get(), 1, got, out) != got) {
        SEC_ERR("%s:Error in writing data to file ", kName);
        result = -1;
        break;
      }
    }
  }
  std::fclose(in);
  // Buffered bytes may reach the disk only at this close, so its failure also fails the copy.
  if (std::fclose(out) != 0) result = -1;
  return result;
}

int zprReadRawSecureData(uint8_t*, int) {
  SEC_ERR("MIC cert/key file not supported");
  return 0;
}

int zprGetRawSecureDataLen() {
  SEC_ERR("MIC cert/key file not supported");
  return 0;
}
