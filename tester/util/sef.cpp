#include "tester/util/sef.h"

#include <array>
#include <cstring>

namespace {

// The 26 characters in index order with their direction and level codes.
constexpr char kChars[27] = "DUNZLHXT01?Fdunz" "SPCspcQR,.";
constexpr unsigned char kDir[26] = {1, 1, 1, 1, 0, 0, 0, 0, 2, 2, 2, 2, 3, 3,
                                    3, 3, 1, 1, 1, 3, 3, 3, 0, 0, 0, 1};
constexpr unsigned char kLevel[26] = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1,
                                      2, 3, 4, 6, 5, 4, 6, 5, 4, 5, 7, 7};
constexpr const char* kDirText[4] = {"expect", "force", "unknown direction", "monitor"};
constexpr const char* kLevelText[8] = {"low",        "high",     "unknown level", "hi-Z",
                                       "sample",     "complement", "previous",    "previous"};
constexpr const char* kFull[26] = {
    "force low",           "force high",          "force unknown level",
    "force hi-Z",          "expect low",          "expect high",
    "expect unknown level", "expect hi-Z",        "unknown direction low",
    "unknown direction high", "unknown direction unknown level", "unknown direction hi-Z",
    "monitor low",         "monitor high",        "monitor unknown level",
    "monitor hi-Z",        "force sample",        "force previous",
    "force complement",    "monitor sample",      "monitor previous",
    "monitor complement",  "expect sample",       "expect complement",
    "expect previous pattern", "force previous pattern"};

constexpr std::array<unsigned char, 256> make_index() {
  std::array<unsigned char, 256> t{};
  for (auto& v : t) v = 255;
  for (int i = 0; i < 26; ++i) t[static_cast<unsigned char>(kChars[i])] = static_cast<unsigned char>(i);
  return t;
}

constexpr std::array<unsigned char, 256> make_bits() {
  std::array<unsigned char, 256> t{};
  for (int i = 0; i < 26; ++i) {
    unsigned level = kLevel[i];
    unsigned v = level | (static_cast<unsigned>(kDir[i]) << 3) | (level < 4 ? 0x20u : 0x40u);
    t[static_cast<unsigned char>(kChars[i])] = static_cast<unsigned char>(v);
  }
  return t;
}

}  // namespace

const std::array<unsigned char, 256> SEFtoIndex = make_index();
const std::array<unsigned char, 256> stateBits = make_bits();
unsigned char EncodedToSEF[16] = {};

namespace {
int index_of(int c) { return (c >= 0 && c < 256) ? SEFtoIndex[static_cast<size_t>(c)] : 255; }
}  // namespace

const char* SEFtoString(int c) {
  int i = index_of(c);
  return i == 255 ? nullptr : kFull[i];
}

const char* SEFtoDirection(int c) {
  int i = index_of(c);
  return i == 255 ? nullptr : kDirText[kDir[i]];
}

const char* SEFtoLevel(int c) {
  int i = index_of(c);
  return i == 255 ? nullptr : kLevelText[kLevel[i]];
}

int SEFtoChar(int c) { return index_of(c) == 255 ? 0 : c; }

int SEFevent(int first, int second) {
  static constexpr char kPairOrder[] = "LHXTDUNZ01?F";
  auto k = [](int c) -> int {
    if (c <= 0 || c > 255) return -1;
    const char* p = std::strchr(kPairOrder, c);
    return p ? static_cast<int>(p - kPairOrder) : -1;
  };
  int a = k(first);
  int b = k(second);
  if (a < 0 || b < 0) return 156;
  return 12 * a + b;
}
