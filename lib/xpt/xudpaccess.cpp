// Loader of the primitive library file (.prm) and its message table.
#include "lib/xpt/xudpaccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "lib/xpt/xpt_sf.h"
#include "lib/xpt/xptio.h"

namespace {

const char* const k_udp_messages[] = {
    "Cannot open file %s.\n",
    "Cannot close file %s.\n",
    "System error doing read().\n",
    "System error doing write().\n",
    "Trying to build udp file with non-udp object.\n",
    "System error allocating space for %d bytes.\n",
    "Invalid Object Id is encountered.\n",
    "Invalid statement type.\n",
    "Internal error in Hashtable while using %s().\n",
    "Udp file '%s' has wrong version number.\n",
    "Udp %s has already been created.\n",
    "Udp %s does not exist in current design.\n",
    "Internal udp error: table entry has invalid type.\n",
    "Invalid literal of type %d",
    "Invalid literal pair %s, no transition.\n",
};
constexpr int k_udp_message_count = sizeof(k_udp_messages) / sizeof(k_udp_messages[0]);

// Smallest bytes of one UDP record: its header and two empty names.
constexpr long long k_min_udp_record = 20 + 2 + 2;

void destroy_udp(kyp_udp* u) {
  if (!u) return;
  sf_free(u->name);
  sf_free(u->out_name);
  if (u->in_names) {
    for (int32_t i = 0; i < u->inputs; ++i) sf_free(u->in_names[i]);
    sf_free(u->in_names);
  }
  sf_free(u->table);
  sf_free(u);
}

// Bytes left in the file from the current position, or -1 when the file is
// not a regular file (then the sizes cannot be checked before reading).
long long bytes_left(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  const off_t pos = lseek(fd, 0, SEEK_CUR);
  if (pos < 0) return -1;
  return static_cast<long long>(st.st_size) - static_cast<long long>(pos);
}

// Reads one UDP record into u; false on a failed read or a corrupt record.
bool read_udp(int fd, kyp_udp* u) {
  kyp_udp_header h{};
  if (xptGetUDPHeader(fd, &h) != 0) return false;
  u->inputs = h.inputs;
  u->kind = h.kind;
  u->init_value = h.init_value;
  u->rows = h.rows;
  u->width = h.width;
  // Every row holds the inputs, the output and, for a sequential UDP, the
  // state; the evaluation reads that many bytes of each row.
  const long long need_width = static_cast<long long>(h.inputs) + (h.kind == KYP_UDP_COMBINATIONAL ? 1 : 2);
  if (h.inputs < 0 || h.rows < 0 || h.width < need_width) return false;
  const long long left = bytes_left(fd);
  const long long table = static_cast<long long>(h.rows) * h.width;
  if (left >= 0 && (2LL * (h.inputs + 2) + table > left)) return false;

  u->in_names = static_cast<char**>(sf_malloc(sizeof(char*) * (static_cast<size_t>(h.inputs) + 1)));
  if (xptGetName(fd, &u->name) != 0) return false;
  if (xptGetName(fd, &u->out_name) != 0) return false;
  for (int32_t i = 0; i < h.inputs; ++i) {
    if (xptGetName(fd, &u->in_names[i]) != 0) return false;
  }
  u->table = static_cast<unsigned char*>(sf_malloc(static_cast<size_t>(table) + 1));
  return xptGetUDPdata(fd, u->table, h.rows, h.width) == 0;
}

}  // namespace

int udp_lib_message(int code, ...) {
  const int k = -code;
  if (k < 1 || k > k_udp_message_count) return code;
  va_list args;
  va_start(args, code);
  std::vprintf(k_udp_messages[k - 1], args);
  va_end(args);
  return code;
}

void udpDestroyHandle(kyp_udp_lib* lib) {
  if (!lib) return;
  if (lib->udps) {
    for (int32_t i = 0; i < lib->count; ++i) destroy_udp(lib->udps[i]);
    sf_free(lib->udps);
  }
  sf_free(lib->name);
  sf_free(lib);
}

int udpLoad(const char* name, kyp_udp_lib** out) {
  if (!name || !out) return -1;
  const std::string file = std::string(name) + ".prm";
  const int fd = ::open(file.c_str(), O_RDONLY);
  if (fd < 0) return -1;

  auto* lib = static_cast<kyp_udp_lib*>(sf_malloc(sizeof(kyp_udp_lib)));
  const size_t name_len = std::strlen(name);
  lib->name = static_cast<char*>(sf_malloc(name_len + 1));
  std::memcpy(lib->name, name, name_len + 1);

  // Fails the load: reports the code, releases everything, stores nothing.
  auto fail = [&](int code, bool close_fd) {
    if (close_fd) ::close(fd);
    udpDestroyHandle(lib);
    *out = nullptr;
    if (code == -10) return udp_lib_message(code, file.c_str());
    return udp_lib_message(code);
  };

  kyp_udp_file_header hdr{};
  if (xptGetUDPFileHeader(fd, &hdr) != 0) return fail(-3, true);
  if (hdr.version != 0) return fail(-10, true);
  const long long left = bytes_left(fd);
  if (hdr.count < 0 || (left >= 0 && static_cast<long long>(hdr.count) * k_min_udp_record > left)) {
    return fail(-3, true);
  }
  lib->udps = static_cast<kyp_udp**>(sf_malloc(sizeof(kyp_udp*) * (static_cast<size_t>(hdr.count) + 1)));
  for (int32_t i = 0; i < hdr.count; ++i) {
    lib->udps[i] = static_cast<kyp_udp*>(sf_malloc(sizeof(kyp_udp)));
    lib->count = i + 1;  // the record is released with the library from here on
    if (!read_udp(fd, lib->udps[i])) {
      // A partly read record may hold fewer input names than its count says.
      return fail(-3, true);
    }
  }
  if (::close(fd) != 0) {
    udpDestroyHandle(lib);
    *out = nullptr;
    return udp_lib_message(-2, file.c_str());
  }
  *out = lib;
  return 0;
}
