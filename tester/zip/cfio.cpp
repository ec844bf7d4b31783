/*
 * Hands out small integer handles that index g_entries and sends each operation either to a stdio
 * FILE or to a cfile.h container, according to the kind recorded by cfopen. Each call that takes a
 * handle first passes it through entry(), which refuses negative, out-of-range and freed ones.
 * Calls that close or destroy a file free the slot even when they report a failure, so the handle
 * must not be used again, and its number may come back from a later cfopen.
 */
#include "tester/zip/cfio.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tester/util/pb_error.h"
#include "tester/util/pb_files.h"
#include "tester/zip/cfile.h"

namespace {

enum Kind { kPlain = 0, kCompressed = 1, kFree = 2 };

// Only the member that matches kind, fp or container, is meaningful. path serves error messages
// and the calls that unlink or truncate by name.
struct Entry {
  FILE* fp = nullptr;
  int container = -1;
  Kind kind = kFree;
  std::string path;
};

std::vector<Entry> g_entries;
int g_compression = -1;  // -1 not read yet

bool compression_on() {
  // Only the presence of the variable counts, whatever its value; later changes to the environment
  // have no effect.
  if (g_compression < 0) g_compression = std::getenv("QRB_COMPRESSION_OFF") ? 0 : 1;
  return g_compression == 1;
}

// The pointer leads into g_entries and is good only until cfopen enlarges the vector.
Entry* entry(int h) {
  if (h < 0 || static_cast<size_t>(h) >= g_entries.size() || g_entries[static_cast<size_t>(h)].kind == kFree) {
    PBpushError("cfio", 0, "Bad cfile descriptor");
    return nullptr;
  }
  return &g_entries[static_cast<size_t>(h)];
}

void free_entry(Entry* e) { *e = Entry{}; }

// sscanf with the caller's `count` pointers followed by `consumed`.
int scan_with_count(const char* text, const char* format, int count, void** p, int* consumed) {
  // consumed must directly follow the last conversion pointer, because the %n that cfscanf appends
  // takes the next argument; hence one call per count.
  switch (count) {
    case 1: return std::sscanf(text, format, p[0], consumed);
    case 2: return std::sscanf(text, format, p[0], p[1], consumed);
    case 3: return std::sscanf(text, format, p[0], p[1], p[2], consumed);
    case 4: return std::sscanf(text, format, p[0], p[1], p[2], p[3], consumed);
    case 5: return std::sscanf(text, format, p[0], p[1], p[2], p[3], p[4], consumed);
    case 6: return std::sscanf(text, format, p[0], p[1], p[2], p[3], p[4], p[5], consumed);
    case 7: return std::sscanf(text, format, p[0], p[1], p[2], p[3], p[4], p[5], p[6], consumed);
    case 8: return std::sscanf(text, format, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], consumed);
    case 9: return std::sscanf(text, format, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], consumed);
    default:
      return std::sscanf(text, format, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], consumed);
  }
}

}  // namespace

int cfopen(const char* path, int type) {
  size_t h = 0;
  while (h < g_entries.size() && g_entries[h].kind != kFree) ++h;
  // Growing moves the entries, so e is taken only afterwards.
  if (h == g_entries.size()) g_entries.resize(g_entries.size() + 16);
  Entry& e = g_entries[h];
  e.path = path;
  bool compress = compression_on();
  auto plain = [&](const char* mode) {
    e.fp = std::fopen(path, mode);
    if (!e.fp) return false;
    e.kind = kPlain;
    return true;
  };
  switch (type) {
    case 0:
      if (!plain("w+")) {
        PBpushError("cfio", 81, path);
        free_entry(&e);
        return -1;
      }
      break;
    case 1:
      if (compress) {
        e.container = copen(path);
        if (e.container < 0) {
          free_entry(&e);
          return -1;
        }
        e.kind = kCompressed;
      } else if (!plain("w+")) {
        PBpushError("cfio", 81, path);
        free_entry(&e);
        return -1;
      }
      break;
    case 2: {
      // Even with compression off, an existing file is first tried as a container. If copen
      // refuses it, control falls through to the plain open, where "r+" fails rather than create a
      // missing file.
      if (compress || PBfileExists(path)) {
        e.container = copen(path);
        if (e.container >= 0) {
          e.kind = kCompressed;
          break;
        }
      }
      if (!plain("r+")) {
        PBpushError("cfio", 81, path);
        free_entry(&e);
        return -1;
      }
      PBclearError();  // the entries of the failed container attempt
      break;
    }
    default:
      PBpushError("cfio", 0, "Bad cfopen flag");
      free_entry(&e);
      return -1;
  }
  return static_cast<int>(h);
}

int cfclose(int handle) {
  Entry* e = entry(handle);
  if (!e) return -1;
  int rc = 0;
  if (e->kind == kCompressed) {
    rc = cclose(e->container) == 0 ? 0 : -1;
  } else if (std::fclose(e->fp) != 0) {
    PBpushError("cfio", 78, e->path.c_str());
    rc = -1;
  }
  free_entry(e);
  return rc;
}

int cfdestroy(int handle) {
  Entry* e = entry(handle);
  if (!e) return -1;
  int rc = 0;
  if (e->kind == kCompressed) {
    rc = cdestroy(e->container) == 0 ? 0 : -1;
  } else {
    // A failed close is reported, but the file is still removed.
    if (std::fclose(e->fp) != 0) {
      PBpushError("cfio", 78, e->path.c_str());
      rc = -1;
    }
    if (PBunlink(e->path.c_str()) != 0) rc = -1;
  }
  free_entry(e);
  return rc;
}

// For a plain file fclose comes first, so that buffered writes reach the file before it is cut by
// name; in the other order they could lengthen it again. If closing fails, nothing is cut.
int cftruncateclose(int handle, long length) {
  Entry* e = entry(handle);
  if (!e) return -1;
  int rc = 0;
  if (e->kind == kCompressed) {
    // The container is closed even if cutting it failed, since its handle is freed below either
    // way.
    if (ctruncate(e->container, static_cast<int32_t>(length)) != 0) rc = -1;
    if (cclose(e->container) != 0) rc = -1;
  } else if (std::fclose(e->fp) != 0) {
    PBpushError("cfio", 78, e->path.c_str());
    rc = -1;
  } else if (::truncate(e->path.c_str(), length) != 0) {
    PBpushError("cfio", 0, "Error truncating file");
    rc = -1;
  }
  free_entry(e);
  return rc;
}

long cfread(int handle, void* buffer, long count) {
  Entry* e = entry(handle);
  if (!e) return -1;
  if (e->kind == kCompressed) return cread(e->container, buffer, static_cast<int32_t>(count));
  size_t n = std::fread(buffer, 1, static_cast<size_t>(count), e->fp);
  // Reaching the end of the file also counts as a short read and pushes error 87; the bytes read
  // are still returned.
  if (n < static_cast<size_t>(count)) PBpushError("cfio", 87, e->path.c_str());
  return static_cast<long>(n);
}

long cfwrite(int handle, const void* buffer, long count) {
  Entry* e = entry(handle);
  if (!e) return -1;
  if (e->kind == kCompressed) return cwrite(e->container, buffer, static_cast<int32_t>(count));
  size_t n = std::fwrite(buffer, 1, static_cast<size_t>(count), e->fp);
  if (n < static_cast<size_t>(count)) PBpushError("cfio", 85, e->path.c_str());
  return static_cast<long>(n);
}

int cfseek(int handle, long offset, int whence) {
  Entry* e = entry(handle);
  if (!e) return -1;
  if (e->kind == kCompressed) return cseek(e->container, static_cast<int32_t>(offset), whence) == 0 ? 0 : -1;
  if (std::fseek(e->fp, offset, whence) != 0) {
    PBpushError("cfio", 0, "Bad fseek");
    return -1;
  }
  return 0;
}

long cftell(int handle) {
  Entry* e = entry(handle);
  if (!e) return -1;
  return e->kind == kCompressed ? ctell(e->container) : std::ftell(e->fp);
}

int cfflush(int handle) {
  Entry* e = entry(handle);
  if (!e) return -1;
  if (e->kind == kCompressed) return cflush(e->container) == 0 ? 0 : -1;
  if (std::fflush(e->fp) != 0) {
    PBpushError("cfio", 85, e->path.c_str());
    return -1;
  }
  return 0;
}

int cfgetc(int handle) {
  Entry* e = entry(handle);
  if (!e) return -1;
  if (e->kind == kPlain) return std::fgetc(e->fp);
  // An unsigned byte keeps 0xFF, returned as 255, apart from the -1 for failure.
  unsigned char c;
  return cread(e->container, &c, 1) == 1 ? c : -1;
}

int cfputc(int c, int handle) {
  Entry* e = entry(handle);
  if (!e) return -1;
  auto b = static_cast<unsigned char>(c);
  if (e->kind == kPlain) return std::fputc(b, e->fp);
  return cwrite(e->container, &b, 1) == 1 ? b : -1;
}

// For a container, up to 512 bytes are read as text and scanned in memory, then the position moves
// back over what the scan did not use. With "12 34" in the file and format "%d", got is 5 and
// consumed is 2, so the seek is -3 and the next call starts at the space.
int cfscanf(int handle, int count, const char* format, ...) {
  Entry* e = entry(handle);
  if (!e) return -1;
  // The 3 covers the two characters of %n and the terminator: a format of 509 characters exactly
  // fills fmt.
  if (count < 1 || count > 10 || !format || std::strlen(format) + 3 > 512) {
    PBpushError("cfio", 0, "Bad cfscanf format");
    return -1;
  }
  void* p[10] = {};
  va_list ap;
  va_start(ap, format);
  for (int i = 0; i < count; ++i) p[i] = va_arg(ap, void*);
  va_end(ap);
  if (e->kind == kPlain) {
    switch (count) {
      case 1: return std::fscanf(e->fp, format, p[0]);
      default: {
        // fscanf with the same pointers; the extra ones are never used.
        return std::fscanf(e->fp, format, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9]);
      }
    }
  }
  char text[513];
  int32_t got = cread(e->container, text, 512);
  if (got <= 0) return got;
  text[got] = '\0';
  char fmt[512];
  std::snprintf(fmt, sizeof fmt, "%s%%n", format);
  // %n is stored only if the scan reaches the end of the format. Otherwise consumed stays 0 and
  // the seek goes back over everything read.
  int consumed = 0;
  int converted = scan_with_count(text, fmt, count, p, &consumed);
  if (cseek(e->container, -(got - consumed), 1) != 0) return -1;
  return converted;
}

FILE* cfgetfp(int handle) {
  Entry* e = entry(handle);
  if (!e) return nullptr;
  return e->kind == kCompressed ? ccgetFp(e->container) : e->fp;
}

int cfeof(int handle) {
  Entry* e = entry(handle);
  // A bad handle counts as being at the end, so a loop that reads until then stops.
  if (!e) return 1;
  return e->kind == kCompressed ? cceof(e->container) : std::feof(e->fp) != 0;
}
