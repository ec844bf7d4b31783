// Binary record layer: fixed records, record runs, counted names and scalars
// of the .ckt, .prm and .nam files, converted between host-order records and
// the files' big-endian bytes.
#include "lib/xpt/xptio.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include "lib/xpt/xpt_endian.h"
#include "lib/xpt/xpt_sf.h"
#include "lib/xpt/xpt_syscalls.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Reads up to len bytes, retrying after signals and partial transfers.
// Returns the bytes read (fewer only at end of file), or -1 on an error.
long long read_full(int fd, void* buf, size_t len) {
  auto* p = static_cast<unsigned char*>(buf);
  size_t done = 0;
  while (done < len) {
    // Each call asks only for what is still missing and stores it after the bytes that have
    // already arrived.
    const ssize_t r = ::read(fd, p + done, len - done);
    if (r < 0) {
      // A call interrupted by a signal transferred nothing, so it is repeated at the same offset.
      if (errno == EINTR) continue;
      return -1;
    }
    if (r == 0) break;
    done += static_cast<size_t>(r);
  }
  return static_cast<long long>(done);
}

// Writes all len bytes, retrying after signals and partial transfers.
bool write_full(int fd, const void* buf, size_t len) {
  const auto* p = static_cast<const unsigned char*>(buf);
  size_t done = 0;
  while (done < len) {
    const ssize_t w = ::write(fd, p + done, len - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write that makes no progress counts as a failure; otherwise this loop could run forever.
    if (w == 0) return false;
    done += static_cast<size_t>(w);
  }
  return true;
}

// End of file before len bytes is a failure here. The bytes that did arrive stay in buf and have
// been consumed from the descriptor.
bool read_exact(int fd, void* buf, size_t len) {
  return read_full(fd, buf, len) == static_cast<long long>(len);
}

bool fread_exact(FILE* fp, void* buf, size_t len) {
  // The data is asked for as one item of len bytes, so the result is 1 only when all of it
  // arrived. Length 0 is answered first because fread returns 0 for an empty item.
  return len == 0 || std::fread(buf, len, 1, fp) == 1;
}

bool fwrite_exact(FILE* fp, const void* buf, size_t len) {
  // Success means that stdio took the bytes; an error while flushing them can still show up later,
  // at fflush or fclose.
  return len == 0 || std::fwrite(buf, len, 1, fp) == 1;
}

// Converts n big-endian 32-bit words in place into host order.
void words_to_host(void* buf, size_t n) {
  auto* p = static_cast<unsigned char*>(buf);
  for (size_t i = 0; i < n; ++i) {
    // The word is fully read into v before its bytes are overwritten, which makes the in-place
    // conversion work. Copying with memcpy asks for no alignment of buf.
    const int32_t v = xpt_get_be32s(p + 4 * i);
    std::memcpy(p + 4 * i, &v, 4);
  }
}

// Big-endian bytes of n host-order 32-bit words.
Bytes words_to_file(const int32_t* words, size_t n) {
  Bytes b(4 * n);
  for (size_t i = 0; i < n; ++i) xpt_put_be32s(b.data() + 4 * i, words[i]);
  return b;
}

// Records made only of int32 fields (ports, pins, element headers, .prm and
// .nam records) travel as runs of big-endian words.
template <typename Rec>
constexpr size_t words_of() {
  static_assert(std::is_trivially_copyable_v<Rec> && std::is_standard_layout_v<Rec>);
  // This checks the size, not the field types. A record with int16 fields could pass, but
  // converting it as 32-bit words would misplace those fields, so such a record needs its own
  // codec.
  static_assert(sizeof(Rec) % 4 == 0);
  return sizeof(Rec) / 4;
}

template <typename Rec>
Bytes records_to_file(const Rec* recs, size_t n) {
  Bytes b(sizeof(Rec) * n);
  for (size_t i = 0; i < n; ++i) {
    int32_t w[words_of<Rec>()];
    // The record is copied into words, not accessed through an int32_t pointer, and the caller's
    // records stay in host order.
    std::memcpy(w, &recs[i], sizeof(Rec));
    for (size_t k = 0; k < words_of<Rec>(); ++k) xpt_put_be32s(b.data() + sizeof(Rec) * i + 4 * k, w[k]);
  }
  return b;
}

template <typename Rec>
void records_to_host(Rec* recs, size_t n) {
  words_to_host(recs, n * words_of<Rec>());
}

// Reads one all-int32 record from a descriptor. 0 / 1.
template <typename Rec>
int get_record(int fd, Rec* rec) {
  // On failure the record may be partly filled and still in file byte order, so callers must not
  // use it.
  if (!rec || !read_exact(fd, rec, sizeof(Rec))) return 1;
  records_to_host(rec, 1);
  return 0;
}

template <typename Rec>
int fget_record(FILE* fp, Rec* rec) {
  if (!rec || !fread_exact(fp, rec, sizeof(Rec))) return 1;
  records_to_host(rec, 1);
  return 0;
}

// Writes n all-int32 records. 0 / 1.
template <typename Rec>
int put_records(int fd, const Rec* recs, int n) {
  // An empty run succeeds even with a null pointer. The single-record writers pass n = 1 and rely
  // on this test to refuse a null record.
  if (n < 0 || (n > 0 && !recs)) return 1;
  const Bytes b = records_to_file(recs, static_cast<size_t>(n));
  return write_full(fd, b.data(), b.size()) ? 0 : 1;
}

template <typename Rec>
int fput_records(FILE* fp, const Rec* recs, int n) {
  if (n < 0 || (n > 0 && !recs)) return 1;
  const Bytes b = records_to_file(recs, static_cast<size_t>(n));
  return fwrite_exact(fp, b.data(), b.size()) ? 0 : 1;
}

// Reads up to n records; the number of whole records that arrived, or -1
// after a failed read.
template <typename Rec>
int get_record_run(int fd, Rec* recs, int n) {
  if (n <= 0 || !recs) return 0;
  const long long got = read_full(fd, recs, sizeof(Rec) * static_cast<size_t>(n));
  if (got < 0) return -1;
  // Bytes of an incomplete last record are not counted: 20 bytes of 8-byte records give 2. The 4
  // extra bytes have been consumed and stay unconverted in recs.
  const int whole = static_cast<int>(got / static_cast<long long>(sizeof(Rec)));
  records_to_host(recs, static_cast<size_t>(whole));
  return whole;
}

// The .ckt header has int16 fields: its own codec.
void header_from_file(const unsigned char* b, kyp_ckt_header* h) {
  // Four 16-bit fields fill bytes 0 to 7 and five 32-bit fields fill bytes 8 to 27. header_to_file
  // must use the same offsets.
  h->flags = xpt_get_be16s(b + 0);
  h->outputs = xpt_get_be16s(b + 2);
  h->inputs = xpt_get_be16s(b + 4);
  h->ports = xpt_get_be16s(b + 6);
  h->elements = xpt_get_be32s(b + 8);
  h->elem_size = xpt_get_be32s(b + 12);
  h->nets = xpt_get_be32s(b + 16);
  h->reserved = xpt_get_be32s(b + 20);
  h->version = xpt_get_be32s(b + 24);
}

void header_to_file(const kyp_ckt_header* h, unsigned char* b) {
  xpt_put_be16s(b + 0, h->flags);
  xpt_put_be16s(b + 2, h->outputs);
  xpt_put_be16s(b + 4, h->inputs);
  xpt_put_be16s(b + 6, h->ports);
  xpt_put_be32s(b + 8, h->elements);
  xpt_put_be32s(b + 12, h->elem_size);
  xpt_put_be32s(b + 16, h->nets);
  xpt_put_be32s(b + 20, h->reserved);
  xpt_put_be32s(b + 24, h->version);
}

// The bytes of a counted name, or false when the name is too long for the
// format (its stored length would exceed what readers accept).
bool counted_name_bytes(const char* s, Bytes* out) {
  const size_t len = s ? std::strlen(s) : 0;
  // Rounds the length up to an even number: 3 gives 4, while 4 stays 4. An empty or null name
  // gives 0 and is written as the two length bytes alone.
  const size_t stored = (len + 1) & ~static_cast<size_t>(1);
  if (stored > static_cast<size_t>(XPT_MAX_COUNTED_NAME)) return false;
  out->assign(2 + stored, 0);
  xpt_put_be16(out->data(), static_cast<uint16_t>(stored));
  if (len) std::memcpy(out->data() + 2, s, len);  // an odd length keeps a NUL pad
  return true;
}

}  // namespace

// The codec covers 28 bytes, and the other records are read straight into their structs. A changed
// struct size therefore changes the file format, and these checks stop the build when that
// happens.
static_assert(sizeof(kyp_ckt_header) == KYP_CKT_HEADER_SIZE);
static_assert(sizeof(kyp_ckt_port) == 8 && sizeof(kyp_ckt_pin) == 8 && sizeof(NamCompPin) == 8);
static_assert(sizeof(kyp_ckt_element) == 12 && sizeof(kyp_udp_file_header) == 12);
static_assert(sizeof(kyp_udp_header) == 20 && sizeof(kyp_nam_header) == 12 && sizeof(kyp_nam_model) == 16);

// ---- .ckt ----------------------------------------------------------------

int xptGetCktHeader(int fd, kyp_ckt_header* hdr) {
  unsigned char b[KYP_CKT_HEADER_SIZE];
  // The bytes go into a local buffer first, so hdr is left untouched when the read fails.
  if (!hdr || !read_exact(fd, b, sizeof b)) return 1;
  header_from_file(b, hdr);
  return 0;
}

int xptfGetCktHeader(FILE* fp, kyp_ckt_header* hdr) {
  unsigned char b[KYP_CKT_HEADER_SIZE];
  if (!hdr || !fread_exact(fp, b, sizeof b)) return 1;
  header_from_file(b, hdr);
  return 0;
}

int xptGetCktPorts(int fd, kyp_ckt_port* buf, int n) {
  const int got = get_record_run(fd, buf, n);
  // A failed read is reported as 0 records, the same as end of file; xptGetCktElemPorts passes the
  // -1 on instead.
  return got < 0 ? 0 : got;
}

int xptfGetCktPorts(FILE* fp, kyp_ckt_port* buf, int n) {
  if (n <= 0 || !buf) return 0;
  const size_t got = std::fread(buf, sizeof(kyp_ckt_port), static_cast<size_t>(n), fp);
  // Only the records that arrived whole are converted, since fread counts complete items.
  records_to_host(buf, got);
  return static_cast<int>(got);
}

int xptGetCktElement(int fd, kyp_ckt_element* elem) { return get_record(fd, elem); }
int xptfGetCktElement(FILE* fp, kyp_ckt_element* elem) { return fget_record(fp, elem); }

int xptGetCktElemPorts(int fd, kyp_ckt_pin* buf, int n) { return get_record_run(fd, buf, n); }

int xptGetWordArray(int fd, int32_t* buf, int n) {
  if (n < 0 || (n > 0 && !buf)) return 1;
  // All n words must arrive. After a failure buf may hold some of them, still in file byte order.
  if (!read_exact(fd, buf, 4 * static_cast<size_t>(n))) return 1;
  words_to_host(buf, static_cast<size_t>(n));
  return 0;
}

int xptfGetWordArray(FILE* fp, int32_t* buf, int n) {
  if (n < 0 || (n > 0 && !buf)) return 1;
  if (!fread_exact(fp, buf, 4 * static_cast<size_t>(n))) return 1;
  words_to_host(buf, static_cast<size_t>(n));
  return 0;
}

int xptfPutCktHeader(FILE* fp, const kyp_ckt_header* hdr) {
  if (!hdr) return 1;
  unsigned char b[KYP_CKT_HEADER_SIZE];
  header_to_file(hdr, b);
  return fwrite_exact(fp, b, sizeof b) ? 0 : 1;
}

int xptfPutCktPorts(FILE* fp, const kyp_ckt_port* buf, int n) {
  if (n <= 0) return 0;
  if (!buf) return -n;
  const Bytes b = records_to_file(buf, static_cast<size_t>(n));
  const size_t written = std::fwrite(b.data(), sizeof(kyp_ckt_port), static_cast<size_t>(n), fp);
  // The result is the shortage as a negative number: 0 when all were written, -2 when 3 of 5 were.
  // A null buffer above counts as nothing written.
  return static_cast<int>(written) - n;
}

int xptfPutCktPort(FILE* fp, int32_t port, int32_t net) {
  const kyp_ckt_port rec{port, net};
  return fput_records(fp, &rec, 1);
}

int xptfPutElement(FILE* fp, const kyp_ckt_element* elem) { return fput_records(fp, elem, 1); }
int xptfPutElementPort(FILE* fp, const kyp_ckt_pin* pin) { return fput_records(fp, pin, 1); }

int xptfPutGenerics(FILE* fp, const int32_t* words, int n) { return xptfPutWordArray(fp, words, n); }

int xptfPutWordArray(FILE* fp, const int32_t* words, int n) {
  if (n < 0 || (n > 0 && !words)) return 1;
  const Bytes b = words_to_file(words, static_cast<size_t>(n));
  return fwrite_exact(fp, b.data(), b.size()) ? 0 : 1;
}

// Reads one element and leaves desc pointing into buf, which the caller owns: desc is usable only
// as long as buf lives and is not refilled. There is no status result; each failure goes to
// xpt_exit(44).
void xptGetWholeCktElement(int fd, kyp_ckt_element_desc* desc, int32_t* buf, int limit) {
  kyp_ckt_element head{};
  if (xptGetCktElement(fd, &head) != 0) xpt_exit(44);
  desc->type = head.type;
  // The size counts the 12-byte header, but only the bytes after it go into buf, so limit - 12
  // bytes of room are enough.
  if (head.size > limit) {
    std::fprintf(stderr, "Element too big (%d bytes vs limit of %d bytes)\n", head.size, limit);
    xpt_exit(44);
  }
  // The body is converted and its parameters counted in whole words, so a remainder would be left
  // over.
  if (head.size % 4 != 0) {
    std::fprintf(stderr, "Element size %d is not a multiple of 4\n", head.size);
    xpt_exit(44);
  }
  // The record must at least hold its header and its pin records: a smaller
  // size would make the parameter count negative and the pins overrun it.
  if (head.pins < 0 || static_cast<int64_t>(head.size) < 12 + 8 * static_cast<int64_t>(head.pins)) {
    std::fprintf(stderr, "Element size %d is too small for %d pins\n", head.size, head.pins);
    xpt_exit(44);
  }
  desc->pins = head.pins;
  // The checks above ensure a size of at least 12, so this unsigned subtraction cannot wrap. Size
  // 40 with 2 pins gives a body of 28 bytes, or 7 words.
  const size_t body = static_cast<size_t>(head.size) - 12;
  if (!read_exact(fd, buf, body)) xpt_exit(44);
  // Pins and parameters are all 32-bit words, so one pass converts both before desc is pointed at
  // them.
  words_to_host(buf, body / 4);
  desc->pin = reinterpret_cast<kyp_ckt_pin*>(buf);
  // Each pin record takes two words, so the parameters follow the last pin. With 2 pins and a
  // 28-byte body they start at word 4, and (28 - 16) / 4 gives 3 of them.
  desc->params = buf + 2 * static_cast<size_t>(head.pins);
  desc->nparams = static_cast<int32_t>((body - 8 * static_cast<size_t>(head.pins)) / 4);
}

// ---- .prm ----------------------------------------------------------------

int xptGetUDPFileHeader(int fd, kyp_udp_file_header* hdr) { return get_record(fd, hdr); }
int xptGetUDPHeader(int fd, kyp_udp_header* hdr) { return get_record(fd, hdr); }

int xptGetUDPdata(int fd, unsigned char* buf, int rows, int width) {
  if (rows < 0 || width < 0) return 1;
  // Both factors are widened before the multiplication, so the product is not limited to the range
  // of int. The data is single bytes and needs no byte-order conversion.
  const size_t n = static_cast<size_t>(rows) * static_cast<size_t>(width);
  if (n > 0 && !buf) return 1;
  return read_exact(fd, buf, n) ? 0 : 1;
}

int xptfPutUdpFileHeader(FILE* fp, const kyp_udp_file_header* hdr) { return fput_records(fp, hdr, 1); }
int xptfPutUdpHeader(FILE* fp, const kyp_udp_header* hdr) { return fput_records(fp, hdr, 1); }

int xptfPutUDPdata(FILE* fp, const unsigned char* bytes, int n) {
  if (n < 0 || (n > 0 && !bytes)) return 1;
  return fwrite_exact(fp, bytes, static_cast<size_t>(n)) ? 0 : 1;
}

// ---- .nam ----------------------------------------------------------------

int xptGetNamHeader(int fd, kyp_nam_header* hdr) { return get_record(fd, hdr); }
int xptGetNamModel(int fd, kyp_nam_model* model) { return get_record(fd, model); }

int xptGetNamPins(int fd, NamCompPin* buf, int n) {
  if (n < 0 || (n > 0 && !buf)) return 1;
  // Unlike the port readers, this one accepts no partial run: fewer than n pins is an error.
  if (!read_exact(fd, buf, sizeof(NamCompPin) * static_cast<size_t>(n))) return 1;
  records_to_host(buf, static_cast<size_t>(n));
  return 0;
}

int xptfPutNamHeader(FILE* fp, const kyp_nam_header* hdr) { return fput_records(fp, hdr, 1); }
int xptPutNamHeader(int fd, const kyp_nam_header* hdr) { return put_records(fd, hdr, 1); }
int xptfPutNamModel(FILE* fp, const kyp_nam_model* model) { return fput_records(fp, model, 1); }
int xptPutNamModel(int fd, const kyp_nam_model* model) { return put_records(fd, model, 1); }
int xptfPutNamCompPin(FILE* fp, const NamCompPin* pin) { return fput_records(fp, pin, 1); }
int xptPutNamCompPins(int fd, const NamCompPin* buf, int n) { return put_records(fd, buf, n); }

// ---- scalars and names -----------------------------------------------------

int xptGetShort(int fd, int16_t* out) {
  unsigned char b[2];
  // The scalar and name readers report failure as -4 and the writers as -5, where the record
  // functions use 1. The output is not changed on failure.
  if (!out || !read_exact(fd, b, 2)) return -4;
  *out = xpt_get_be16s(b);
  return 0;
}

int xptGetInt(int fd, int32_t* out) {
  unsigned char b[4];
  if (!out || !read_exact(fd, b, 4)) return -4;
  *out = xpt_get_be32s(b);
  return 0;
}

int xptPutShort(int fd, const int16_t* p) {
  if (!p) return -5;
  unsigned char b[2];
  xpt_put_be16s(b, *p);
  return write_full(fd, b, 2) ? 0 : -5;
}

int xptPutInt(int fd, const int32_t* p) { return p ? xptPutConstInt(fd, *p) : -5; }

int xptfPutShort(FILE* fp, const int16_t* p) {
  if (!p) return -5;
  unsigned char b[2];
  xpt_put_be16s(b, *p);
  return fwrite_exact(fp, b, 2) ? 0 : -5;
}

int xptfPutInt(FILE* fp, const int32_t* p) { return p ? xptfPutConstInt(fp, *p) : -5; }

int xptPutConstInt(int fd, int32_t value) {
  unsigned char b[4];
  xpt_put_be32s(b, value);
  return write_full(fd, b, 4) ? 0 : -5;
}

int xptfPutConstInt(FILE* fp, int32_t value) {
  unsigned char b[4];
  xpt_put_be32s(b, value);
  return fwrite_exact(fp, b, 4) ? 0 : -5;
}

int xptGetName(int fd, char** out) {
  int16_t stored = 0;
  if (xptGetShort(fd, &stored) != 0) return -4;
  const int len = stored;
  // This check must come before the read, because buf has room for just this many bytes and a
  // terminator. The stored length is signed, so 0x8000 and above arrive as negative numbers and
  // are refused.
  if (len > XPT_MAX_COUNTED_NAME || len < 0) {
    std::fprintf(stderr, "Cannot load name of length %d\n", len);
    return -4;
  }
  char buf[XPT_MAX_COUNTED_NAME + 1];
  if (!read_exact(fd, buf, static_cast<size_t>(len))) return -4;
  // The terminator bounds the strlen below even when the file's bytes contain no NUL.
  buf[len] = '\0';
  const int n = static_cast<int>(std::strlen(buf));
  // A difference of 1 is the pad byte of an odd name: "abc" is stored with length 4 and measures
  // 3. A larger difference means a NUL inside the name, and the name is refused.
  if (len - n != 0 && len - n != 1) {
    std::fprintf(stderr, "Expected name of %d chars, found %d chars: %s\n", len, n, buf);
    return -4;
  }
  // With a null out the name is still read and checked, which lets a caller step over it.
  // Otherwise the caller receives a new string and owns it.
  if (out) {
    char* copy = static_cast<char*>(sf_malloc(static_cast<size_t>(n) + 1));
    std::memcpy(copy, buf, static_cast<size_t>(n) + 1);
    *out = copy;
  }
  return 0;
}

int xptPutName(int fd, const char* s) {
  Bytes b;
  // The length is checked before any output, so a name that is too long leaves the file as it was.
  if (!counted_name_bytes(s, &b)) return -5;
  return write_full(fd, b.data(), b.size()) ? 0 : -5;
}

int xptfPutName(FILE* fp, const char* s) {
  Bytes b;
  if (!counted_name_bytes(s, &b)) return -5;
  return fwrite_exact(fp, b.data(), b.size()) ? 0 : -5;
}

// ---- byte order and memory -------------------------------------------------

void xptSwapEndian(void* buf, int n) {
  auto* p = static_cast<unsigned char*>(buf);
  // n counts 4-byte words, not bytes. The bytes 01 02 03 04 become 04 03 02 01, and a second call
  // restores them.
  for (int i = 0; i < n; ++i, p += 4) {
    std::swap(p[0], p[3]);
    std::swap(p[1], p[2]);
  }
}

void xptSwapEndianShort(void* buf, int n) {
  auto* p = static_cast<unsigned char*>(buf);
  // Here n counts 2-byte values.
  for (int i = 0; i < n; ++i, p += 2) std::swap(p[0], p[1]);
}

char* xptCopyEndian(char** src, char** dst, int n) {
  char* old = *dst;
  for (int i = 0; i < n; ++i) {
    const char* s = *src + 4 * i;
    char* d = *dst + 4 * i;
    // Exchanges the two 16-bit halves and keeps the byte order inside each: 01 02 03 04 becomes 03
    // 04 01 02. The word is gathered before it is stored, so source and destination may be the
    // same place.
    const char w[4] = {s[2], s[3], s[0], s[1]};
    std::memcpy(d, w, 4);
  }
  // Both of the caller's pointers advance past the words handled, ready for the next call; a
  // negative n moves neither. The returned pointer is the destination as it was before the call.
  const size_t moved = 4 * static_cast<size_t>(n > 0 ? n : 0);
  *src += moved;
  *dst += moved;
  return old;
}

void* mem2ptr(const void* p) {
  void* v;
  // Copying the bytes lets p have any alignment, as in the two functions below. The value is taken
  // in host byte order, without conversion.
  std::memcpy(&v, p, sizeof v);
  return v;
}

int32_t mem2int(const void* p) {
  int32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

int16_t mem2short(const void* p) {
  int16_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
