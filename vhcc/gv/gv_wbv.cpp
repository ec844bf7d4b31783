// Wide bit vectors: record, storage growth, single bits, result codes and the
// debug shadows (see gv_wbv.h).
#include "vhcc/gv/gv_wbv.h"

#include <cstdio>
#include <cstring>

#include "lib/xpt/xpt_sf.h"

namespace vh {

namespace {

constexpr std::array<std::uint8_t, 256> make_ascii_map() {
  std::array<std::uint8_t, 256> m{};
  // Filling with z first means only the four characters set below read as something else, so any
  // byte is a valid index and the lookup needs no range check.
  for (auto& c : m) c = WBV_Z;
  m['0'] = WBV_0;
  m['1'] = WBV_1;
  m['x'] = WBV_X;
  m['X'] = WBV_X;
  return m;
}

constexpr std::array<char, 256> make_letter_map() {
  std::array<char, 256> m{};
  for (auto& c : m) c = 'z';
  m[0] = '0';
  m[1] = '1';
  m[2] = 'x';
  return m;
}

// A text array of a vector: room for `capacity` characters, its NUL and the
// padding of the hex shadow (a one-bit vector has two hex digits).
constexpr std::size_t kTextExtra = 4;

char* grow_text(char* old, std::size_t old_cap, std::size_t cap) {
  // A null `old` passes an old length of 0, so a vector without shadows gets blank arrays here.
  // Otherwise the extra bytes count on both sides, which carries the terminating NUL along.
  return reinterpret_cast<char*>(
      wbvRealloc(reinterpret_cast<std::uint8_t*>(old), old ? old_cap + kTextExtra : 0, cap + kTextExtra));
}

// Grows `bits` (and the debug texts) of v by 16 bytes, keeping the contents.
void grow16(Wbv* v) {
  const std::uint32_t cap = v->capacity + 16;
  v->bits = wbvRealloc(v->bits, v->capacity, cap);
  if (wbvDebugCompile) {
    v->binaryText = grow_text(v->binaryText, v->capacity, cap);
    v->octalText = grow_text(v->octalText, v->capacity, cap);
    v->decimalText = grow_text(v->decimalText, v->capacity, cap);
    v->hexText = grow_text(v->hexText, v->capacity, cap);
  }
  // Updated last because the calls above still need the old capacity as the length to copy.
  v->capacity = cap;
}

char* new_text(std::uint32_t capacity) { return static_cast<char*>(sf_malloc(capacity + kTextExtra)); }

char* dup_text(const char* src, std::uint32_t capacity) {
  char* t = new_text(capacity);
  if (src) std::memcpy(t, src, capacity + kTextExtra);
  return t;
}

}  // namespace

const std::array<std::uint8_t, 256> mapAsciiToBV = make_ascii_map();
const std::array<char, 256> mapBVToAscii = make_letter_map();

int wbvErrno = 0;
int wbvNumCharParsed = 0;
const char* wbvLastCharPtr = nullptr;
int wbvDebugCompile = 0;
int lclDebug = 0;
std::vector<char> outputs(1024);
std::vector<std::uint8_t> resultBits(1024);
const std::uint8_t* bits1 = nullptr;
const std::uint8_t* bits2 = nullptr;

Wbv* wbvInit(int n) {
  // The negative test comes first, since the cast would turn -1 into a huge unsigned number.
  // Capacity may pass the width limit by one growth step of 16; the width itself is checked as
  // bits are added.
  if (n < 0 || static_cast<std::uint32_t>(n) > kWbvMaxBits + 16) {
    std::fprintf(stderr, "Internal Error in wbvInit, %d bits exceed the limit of %u\n", n, kWbvMaxBits);
    return nullptr;
  }
  // No constructor runs on this storage, so `numBits`, `sign`, `carry` and the text pointers start
  // at zero only through the allocator's zero fill.
  Wbv* v = static_cast<Wbv*>(sf_malloc(sizeof(Wbv)));
  v->capacity = static_cast<std::uint32_t>(n);
  v->bits = wbvMalloc(v->capacity);
  if (wbvDebugCompile) {
    v->binaryText = new_text(v->capacity);
    v->octalText = new_text(v->capacity);
    v->decimalText = new_text(v->capacity);
    v->hexText = new_text(v->capacity);
  }
  return v;
}

Wbv* wbvDup(const Wbv* v) {
  Wbv* d = static_cast<Wbv*>(sf_malloc(sizeof(Wbv)));
  d->capacity = v->capacity;
  d->numBits = v->numBits;
  d->sign = v->sign;
  d->bits = wbvMalloc(v->capacity);
  if (v->capacity) std::memcpy(d->bits, v->bits, v->capacity);
  // The shadows follow the current debug switch, not the source: a source without texts yields
  // blank ones, and with the switch off the copy has none.
  if (wbvDebugCompile) {
    d->binaryText = dup_text(v->binaryText, v->capacity);
    d->octalText = dup_text(v->octalText, v->capacity);
    d->decimalText = dup_text(v->decimalText, v->capacity);
    d->hexText = dup_text(v->hexText, v->capacity);
  }
  return d;
}

std::uint8_t* wbvMalloc(std::size_t n) { return static_cast<std::uint8_t*>(sf_malloc(n)); }

std::uint8_t* wbvRealloc(std::uint8_t* old, std::size_t old_n, std::size_t n) {
  std::uint8_t* p = wbvMalloc(n);
  // Copies the shorter of the two lengths, so a smaller new array is not overrun. The old pointer
  // is dead after this call and the caller must store the result.
  if (old && p) std::memcpy(p, old, old_n < n ? old_n : n);
  sf_free(old);
  return p;
}

void wbvFree(Wbv*) {}

// For example, roundUp(13, 8) is 8 * (20 / 8) = 16, while roundUp(16, 8) stays 16. `b` must not be
// 0.
int roundUp(int a, int b) { return b * ((a + b - 1) / b); }

bool wbvAppendCode(Wbv* v, int code) {
  if (v->numBits >= kWbvMaxBits) return false;
  // Grows one bit early: with capacity 16 the sixteenth bit already moves to 32, so an appended
  // vector keeps at least one unused byte after its last bit.
  if (v->numBits + 1 >= v->capacity) grow16(v);
  v->bits[v->numBits++] = static_cast<std::uint8_t>(code);
  return true;
}

void wbvGrowTo(Wbv* v, std::uint32_t n) {
  while (v->capacity < n) grow16(v);
}

// The cast keeps a negative char from indexing before the table; -1 becomes 255.
bool wbvAppendChar(Wbv* v, int c) { return wbvAppendCode(v, mapAsciiToBV[static_cast<unsigned char>(c)]); }

// The vector must be empty or built by this routine alone until leftJustify runs, because the bits
// are taken to end at `capacity` while the append and index routines expect them to start at 0.
Wbv* wbvPrepend(Wbv* v, int code) {
  if (v->numBits >= kWbvMaxBits) return nullptr;
  if (v->capacity < v->numBits + 1) {
    const std::uint32_t cap = v->capacity + 16;
    std::uint8_t* nb = wbvMalloc(cap);
    // The bits stay flush with the array's end, so they move up by the 16 new bytes. With 16 bits
    // in 16 bytes they land at 16..31, and the new code below goes to index 32 - 16 - 1 = 15.
    if (v->numBits) std::memcpy(nb + 16 + (v->capacity - v->numBits), v->bits + (v->capacity - v->numBits), v->numBits);
    sf_free(v->bits);
    v->bits = nb;
    if (wbvDebugCompile) {
      v->binaryText = grow_text(v->binaryText, v->capacity, cap);
      v->octalText = grow_text(v->octalText, v->capacity, cap);
      v->decimalText = grow_text(v->decimalText, v->capacity, cap);
      v->hexText = grow_text(v->hexText, v->capacity, cap);
    }
    v->capacity = cap;
  }
  v->bits[v->capacity - v->numBits - 1] = static_cast<std::uint8_t>(code);
  ++v->numBits;
  return v;
}

Wbv* leftJustify(Wbv* v) {
  if (v->numBits != v->capacity && v->numBits > 0) {
    // Source and target can overlap, hence memmove; the bytes behind the moved bits are then
    // cleared.
    std::memmove(v->bits, v->bits + (v->capacity - v->numBits), v->numBits);
    std::memset(v->bits + v->numBits, 0, v->capacity - v->numBits);
  }
  return v;
}

int wbvGetBit(const Wbv* v, int i) {
  if (v && i >= 0 && static_cast<std::uint32_t>(i) < v->numBits) {
    wbvErrno = WBV_OK;
    return v->bits[v->numBits - 1 - i];
  }
  wbvErrno = WBV_INVALID_NUMBER;
  // A stored z returns the same 255, so only `wbvErrno` tells a failure from a real z.
  return WBV_Z;
}

Wbv* wbvSetBit(Wbv* v, int code, int i) {
  if (v && i >= 0 && static_cast<std::uint32_t>(i) < v->numBits) {
    v->bits[v->numBits - 1 - i] = static_cast<std::uint8_t>(code);
    // Takes the raw top code, so an x there leaves 2 in `sign` and a z 255.
    v->sign = v->bits[0];
    wbvRefreshDebug(v);
    // Set after the refresh, because strToHex writes `wbvErrno` too and would leave
    // WBV_INVALID_NUMBER for a vector holding x or z.
    wbvErrno = WBV_OK;
    return v;
  }
  wbvErrno = WBV_INVALID_NUMBER;
  return v;
}

const char* wbvErrnoToStr() {
  switch (wbvErrno) {
    case WBV_OK: return "WBV_OK";
    case WBV_ILL_CHAR: return "WBV_ILL_CHAR";
    case WBV_ILL_BASE: return "WBV_ILL_BASE";
    case WBV_ILL_SHIFT_COUNT: return "WBV_ILL_SHIFT_COUNT";
    case WBV_INVALID_NUMBER: return "WBV_INVALID_NUMBER";
    case WBV_OVERFLOW: return "WBV_OVERFLOW";
    default: return "WBV_????????";
  }
}

char* strToHex(Wbv* v) {
  static const char kDigits[] = "0123456789abcdef";
  wbvErrno = WBV_OK;
  const std::uint32_t n = v->numBits;
  // Pads with leading zeros to a multiple of 8 bits, so the digit count is even: 10110 reads as
  // 00010110 and gives "16", and a single 1 gives "01".
  const std::uint32_t pad = (8 - n % 8) % 8;
  const std::uint32_t total = n + pad;
  auto element = [&](std::uint32_t k) -> unsigned { return k < pad ? 0u : v->bits[k - pad]; };
  if (lclDebug) {
    std::fputs("nibbleArray=\"", stdout);
    for (std::uint32_t k = 0; k < total; ++k) {
      if (k % 8 == 0) std::fputc(':', stdout);
      else if (k % 4 == 0) std::fputc('.', stdout);
      // Codes above 15 (x is 2, z 255) print their low four bits' digit.
      std::printf("%c", kDigits[element(k) & 15]);
    }
    std::fputs("\"\n", stdout);
  }
  if (!v->hexText) return nullptr;
  // The shadow has room for capacity + 3 characters: the padded digits of
  // numBits <= capacity bits always fit.
  std::uint32_t out = 0;
  for (std::uint32_t k = 0; k < total; k += 4) {
    unsigned value = 0;
    bool unknown = false;
    for (std::uint32_t j = 0; j < 4; ++j) {
      const unsigned c = element(k + j);
      if (c >= 2) unknown = true;
      value = value * 2 + (c & 1);
    }
    // The code sticks once a group is unknown, while the remaining groups are still converted.
    if (unknown) wbvErrno = WBV_INVALID_NUMBER;
    v->hexText[out++] = unknown ? '?' : kDigits[value];
  }
  v->hexText[out] = '\0';
  if (lclDebug) std::printf("%d:hex:\"%s\"\n", 680, v->hexText);
  return v->hexText;
}

Wbv* strToOctal(Wbv* v) { return v; }
Wbv* strToDecimal(Wbv* v) { return v; }

void wbvRefreshDebug(Wbv* v) {
  // The null check covers vectors made while the switch was off, which have no texts to fill.
  if (!wbvDebugCompile || !v || !v->binaryText) return;
  for (std::uint32_t k = 0; k < v->numBits; ++k) v->binaryText[k] = mapBVToAscii[v->bits[k]];
  v->binaryText[v->numBits] = '\0';
  // This resets `wbvErrno`, so a caller that reports a result code has to set it after the
  // refresh.
  strToHex(v);
}

}  // namespace vh
