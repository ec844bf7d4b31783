// The logic-state tables (see sim_logic.h), computed at compile time from
// the rules that define them: every state but U and C is an interval of the
// six-point strength scale, and each table is a rule over the points of its
// index states.
#include "sim/sim_logic.h"

#include <cctype>

#include "lib/xpt/xpt_util.h"

namespace {

// Points of the strength scale, from strong 0 to strong 1.
constexpr int A0 = 0, P0 = 1, F0 = 2, F1 = 3, P1 = 4, A1 = 5;
constexpr int kPoints = 6;
// Rules that treat U or C apart must test the state number, since both share the interval of X.
constexpr int kU = LS_U, kC = LS_C, kX = LS_AX, kZ = LS_FX;

// Interval ends of states 0..20; U and C count as the full scale.
constexpr int kLo[LOGIC_STATE_COUNT] = {A0, A1, A0, P0, P1, P0, F0, F1, F0, A0, P1, P0,
                                        F1, A0, F1, F0, P0, F0, A0, P0, A0, A0, A0};
constexpr int kHi[LOGIC_STATE_COUNT] = {A0, A1, A1, P0, P1, P1, F0, F1, F1, P0, A1, F0,
                                        P1, F0, A1, P1, F1, A1, F1, A1, P1, A1, A1};

constexpr int point_value(int p) { return p >= F1 ? 1 : 0; }
// 0 active, 1 passive, 2 floating.
constexpr int point_strength(int p) { return p <= F0 ? p : A1 - p; }

// The state whose interval is lo..hi.
constexpr int state_of(int lo, int hi) {
  // The search stops before U, so the full range A0..A1 yields X. The 21 states cover all 21
  // intervals of six points (6 * 7 / 2), so -1 arises only when lo lies above hi.
  for (int s = 0; s < LS_U; ++s) {
    if (kLo[s] == lo && kHi[s] == hi) return s;
  }
  return -1;
}

// A set of points as a bit mask.
constexpr unsigned points(int s) {
  unsigned m = 0;
  for (int p = kLo[s]; p <= kHi[s]; ++p) m |= 1u << p;
  return m;
}

// The smallest state covering the points of a non-empty mask.
constexpr int hull(unsigned m) {
  // Gaps in the mask are filled: {P0, P1} becomes PX, whose interval also holds F0 and F1. An
  // empty mask would give the scans no bit to stop at.
  int lo = 0, hi = kPoints - 1;
  while (!(m & (1u << lo))) ++lo;
  while (!(m & (1u << hi))) --hi;
  return state_of(lo, hi);
}

// 0, 1 or 2 (X).
constexpr int level(int s) {
  // A floating state still has a level: F0 and PF0 read as 0, while FX spans both values and reads
  // as X.
  if (s >= LS_U) return 2;
  if (kHi[s] <= F0) return 0;
  if (kLo[s] >= F1) return 1;
  return 2;
}

constexpr bool floating_only(int s) { return s < LS_U && kLo[s] >= F0 && kHi[s] <= F1; }

template <class F>
constexpr logic_table make_table(F f) {
  logic_table t{};
  for (int a = 0; a < LOGIC_STATE_COUNT; ++a)
    for (int b = 0; b < LOGIC_STATE_COUNT; ++b) t[a][b] = static_cast<uint8_t>(f(a, b));
  return t;
}

template <class F>
constexpr logic_int_table make_int_table(F f) {
  logic_int_table t{};
  for (int a = 0; a < LOGIC_STATE_COUNT; ++a)
    for (int b = 0; b < LOGIC_STATE_COUNT; ++b) t[a][b] = f(a, b);
  return t;
}

template <class F>
constexpr logic_row make_row(F f) {
  logic_row r{};
  for (int a = 0; a < LOGIC_STATE_COUNT; ++a) r[a] = static_cast<uint8_t>(f(a));
  return r;
}

template <class F>
constexpr logic_int_row make_int_row(F f) {
  logic_int_row r{};
  for (int a = 0; a < LOGIC_STATE_COUNT; ++a) r[a] = f(a);
  return r;
}

// The code packs two drive strengths as s0 + 3 * s1, so code 5 means s0 = 2 (floating) and s1 = 1
// (passive).
template <class F>
constexpr logic_strength_table make_strength_table(F f) {
  logic_strength_table t{};
  for (int code = 0; code < 9; ++code)
    for (int v = 0; v < LOGIC_STATE_COUNT; ++v) t[code][v] = static_cast<uint8_t>(f(code % 3, code / 3, v));
  return t;
}

// Resolution of two driver points: the stronger wins; at equal strength an
// equal value gives that point and opposite values give both, or only the
// point of value `dominant` (0 for wired AND, 1 for wired OR, -1 for none).
constexpr unsigned resolve(int p, int q, int dominant) {
  if (point_strength(p) < point_strength(q)) return 1u << p;
  if (point_strength(q) < point_strength(p)) return 1u << q;
  if (point_value(p) == point_value(q)) return 1u << p;
  if (dominant >= 0) return 1u << (point_value(p) == dominant ? p : q);
  return (1u << p) | (1u << q);
}

// Resolves each pair of possible points and covers the results with one state. For PFX against P0,
// F0 and F1 give P0 and P1 gives both P0 and P1, so the result is PX.
constexpr int resolve_all(int a, int b, int dominant) {
  unsigned m = 0;
  for (int p = 0; p < kPoints; ++p) {
    if (!(points(a) & (1u << p))) continue;
    for (int q = 0; q < kPoints; ++q)
      if (points(b) & (1u << q)) m |= resolve(p, q, dominant);
  }
  return hull(m);
}

// C absorbs everything, then U with any other state becomes X. A0 against A1 must be caught before
// the general resolution, which would return X instead of C.
constexpr int wired_bus(int a, int b) {
  if (a == kC || b == kC) return kC;
  if (a == kU && b == kU) return kU;
  if (a == kU || b == kU) return kX;
  if ((a == LS_A0 && b == LS_A1) || (a == LS_A1 && b == LS_A0)) return kC;
  return resolve_all(a, b, -1);
}

// Unlike in wired_bus, a state that only floats gives way entirely: AF0 with F1 stays AF0, where
// the bus gives FAX. Testing Z first lets F0 win over Z, although both only float.
constexpr int wired_reg(int a, int b) {
  if (a == kC || b == kC) return kC;
  if (a == kU && b == kU) return kU;
  if (a == kU || b == kU) return kX;
  if (a == kZ) return b;
  if (b == kZ) return a;
  if (floating_only(a) && !floating_only(b)) return b;
  if (floating_only(b) && !floating_only(a)) return a;
  return wired_bus(a, b);
}

// WIRED_BUS, then every floating point of the result replaced by `fill`.
constexpr int wired_filled(int a, int b, int fill) {
  int r = wired_bus(a, b);
  if (r == kU || r == kC) return r;
  unsigned m = points(r);
  // The fill enters only where a floating point was possible: PFX filled with P0 leaves {P0, P1},
  // hence PX, while A0 stays A0.
  if (m & ((1u << F0) | (1u << F1))) {
    m &= ~((1u << F0) | (1u << F1));
    m |= 1u << fill;
  }
  return hull(m);
}

// The letters must follow the order of the state numbers, as in logic_state_chr.
constexpr bool is_pair(int a, int b, char x, char y) {
  constexpr const char* letters = "01XLHWVAZNPQJGKRFTBDEUC";
  return (letters[a] == x && letters[b] == y) || (letters[a] == y && letters[b] == x);
}

// Wired AND (dominant 0) and wired OR (dominant 1); ten pairs of each keep
// the plain bus resolution.
constexpr int wired_logic(int a, int b, int dominant) {
  if (a == kC || b == kC) return kC;
  if (a == kU && b == kU) return kU;
  int strong = dominant == 0 ? LS_A0 : LS_A1;
  // The dominant active level decides even against U, so this test must precede the rule that
  // turns U into X.
  if ((a == kU && b == strong) || (b == kU && a == strong)) return strong;
  if (a == kU || b == kU) return kX;
  constexpr const char* kAndPairs[] = {"WN", "VF", "VB", "ZQ", "ZG", "NR", "QF", "QB", "GF", "GB"};
  constexpr const char* kOrPairs[] = {"WP", "AR", "AT", "ZJ", "ZK", "PF", "JR", "JT", "KR", "KT"};
  // For the pair VF (F0 with FPX) the bus gives FPX, whereas the wired-AND resolution would narrow
  // it to PF0.
  for (const char* pair : dominant == 0 ? kAndPairs : kOrPairs)
    if (is_pair(a, b, pair[0], pair[1])) return wired_bus(a, b);
  return resolve_all(a, b, dominant);
}

// Point driving value 0 (or 1) at drive strength s; high impedance gives
// the floating point.
constexpr int drive_point(int value, int s) { return value == 0 ? s : A1 - s; }

// For a known level, a drive of strength 2 yields Z rather than F0 or F1. For X the result spans
// both drives: s0 = 1 and s1 = 0 give P0..A1, which is APX.
constexpr int strgcd(int s0, int s1, int v, bool invert) {
  int l = level(v);
  if (invert && l != 2) l = 1 - l;
  if (l == 0) return s0 == 2 ? kZ : state_of(drive_point(0, s0), drive_point(0, s0));
  if (l == 1) return s1 == 2 ? kZ : state_of(drive_point(1, s1), drive_point(1, s1));
  return state_of(drive_point(0, s0), drive_point(1, s1));
}

// F0, F1 and Z pass through, and a floating end of an X-level input stays where it is: PFX with
// both drives active becomes F0..A1, AFX. A known level driven at strength 2 gives F0 or F1 here,
// not Z as in strgcd.
constexpr int buff_strgcd(int s0, int s1, int v) {
  if (v == LS_F0 || v == LS_F1 || v == kZ) return v;
  int l = level(v);
  if (l == 0) return state_of(drive_point(0, s0), drive_point(0, s0));
  if (l == 1) return state_of(drive_point(1, s1), drive_point(1, s1));
  int lo = point_strength(kLo[v]) == 2 ? kLo[v] : drive_point(0, s0);
  int hi = point_strength(kHi[v]) == 2 ? kHi[v] : drive_point(1, s1);
  return state_of(lo, hi);
}

// Looks only at the ends of the interval. X has two active ends and is class 0; AP0 mixes 0 and 1
// and gives 3; PF0 mixes 1 and 2 and gives 4. The classes follow the order of logic_strength_str.
constexpr int strength_class(int s) {
  if (s == kU) return 4;
  if (s == kC) return 3;
  int lo = point_strength(kLo[s]), hi = point_strength(kHi[s]);
  if (lo == hi) return lo;
  return (lo == 0 || hi == 0) ? 3 : 4;
}

// What a tester sees of a point: 0, 1 or 2 for Z.
constexpr int tester_value(int p) { return point_strength(p) == 2 ? 2 : point_value(p); }

// Returns 0 for no detection, 1 for a certain one and 2 for a possible one. The good state must
// look the same to the tester at all its points, or nothing is detected. With good A0 and faulty
// X, only P1 and A1 of the six points differ, which gives 2.
constexpr int detect(int g, int f, bool sees_z) {
  unsigned gm = points(g);
  int seen = -1;
  for (int p = 0; p < kPoints; ++p) {
    if (!(gm & (1u << p))) continue;
    int t = tester_value(p);
    if (seen >= 0 && seen != t) return 0;
    seen = t;
  }
  if (seen == 2 && !sees_z) return 0;
  int differ = 0, total = 0;
  for (int p = 0; p < kPoints; ++p) {
    if (!(points(f) & (1u << p))) continue;
    ++total;
    int t = tester_value(p);
    // When Z cannot be seen, a floating faulty point is not counted as different but stays in the
    // total, so good A0 with faulty AF1 is only a possible detection.
    if (t != seen && !(t == 2 && !sees_z)) ++differ;
  }
  return differ == total ? 1 : differ == 0 ? 0 : 2;
}

constexpr bool within(int f, int g) { return (points(f) & ~points(g)) == 0; }

// Takes the old class, then the new one. Class 3 is tested before equality, so 3 to 3 yields 3,
// not 0. The codes must stay within 0..7 to fit the three bits of the DFF1 state byte.
constexpr int clk_event(int o, int n) {
  if (o == 3 || n == 3) return 3;
  if (o == n) return 0;
  if (o == 0) return n == 1 ? 4 : 1;
  if (o == 1) return n == 0 ? 7 : 5;
  return n == 0 ? 6 : 2;
}

// A 1 beside an X keeps a code of its own, 7 or 8; an X beside a 0 or another X falls to 5.
constexpr int setreset(int set, int clr) {
  int s = level(set), c = level(clr);
  if (s == 1 && c == 1) return 1;
  if (s == 1 && c == 0) return 2;
  if (s == 0 && c == 1) return 3;
  if (s == 0 && c == 0) return 4;
  if (s == 1 && c == 2) return 7;
  if (s == 2 && c == 1) return 8;
  return 5;
}

// The new class comes first in the arguments but second in kOrder. All pairs of different classes
// are listed, so 12 means no change.
constexpr int pp_transition(int n, int o) {
  // The twelve transitions in path-delay order, as (old class, new class);
  // classes 0, 1, 2 = x, 3 = z.
  constexpr int kOrder[12][2] = {{0, 1}, {1, 0}, {0, 3}, {3, 1}, {1, 3}, {3, 0},
                                 {0, 2}, {2, 1}, {1, 2}, {2, 0}, {2, 3}, {3, 2}};
  for (int i = 0; i < 12; ++i)
    if (kOrder[i][0] == o && kOrder[i][1] == n) return i;
  return 12;
}

constexpr int level_op(int op, int a, int b) {
  int x = level(a), y = level(b);
  if (op == 0) return (x == 0 || y == 0) ? 0 : (x == 1 && y == 1) ? 1 : 2;
  if (op == 1) return (x == 1 || y == 1) ? 1 : (x == 0 && y == 0) ? 0 : 2;
  return (x == 2 || y == 2) ? 2 : x ^ y;
}

}  // namespace

const char logic_state_chr[LOGIC_STATE_COUNT + 1] = "01XLHWVAZNPQJGKRFTBDEUC";
const char* const logic_state_str[LOGIC_STATE_COUNT] = {
    "A0", "A1", "AX", "P0", "P1", "PX", "F0", "F1", "FX", "AP0", "AP1", "PF0",
    "PF1", "AF0", "AF1", "PFX", "FPX", "AFX", "FAX", "APX", "PAX", "U", "C"};
const char logic_level_chr[LOGIC_STATE_COUNT + 1] = "01X01X01X010101XXXXXXXX";
const char* const logic_strength_str[5] = {"active", "passive", "floating", "unknown_active",
                                           "unknown_passive"};

constexpr logic_table AND_TABLE = make_table([](int a, int b) { return level_op(0, a, b); });
constexpr logic_table OR_TABLE = make_table([](int a, int b) { return level_op(1, a, b); });
constexpr logic_table XOR_TABLE = make_table([](int a, int b) { return level_op(2, a, b); });
constexpr logic_row INV_TABLE = make_row([](int a) { return level(a) == 2 ? 2 : 1 - level(a); });
constexpr logic_row ACTIVE = make_row([](int a) { return level(a); });
// Adding the level relies on F0, F1 and FX having consecutive state numbers.
constexpr logic_row FLOAT = make_row([](int a) { return LS_F0 + level(a); });
// Mirrors the interval about the middle of the scale, which flips the value and keeps the
// strength: AP0 (0..1) becomes 4..5, AP1.
constexpr logic_row INVSTRG_TABLE =
    make_row([](int a) { return a >= LS_U ? a : state_of(A1 - kHi[a], A1 - kLo[a]); });
constexpr logic_table STRG_RANGE = make_table([](int a, int b) {
  if (a == kU && b == kU) return kU;
  if (a == kC && b == kC) return kC;
  if (a >= LS_U || b >= LS_U) return kX;
  return hull(points(a) | points(b));
});

constexpr logic_table WIRED_BUS_TABLE = make_table(wired_bus);
constexpr logic_table WIRED_REG_TABLE = make_table(wired_reg);
constexpr logic_table WIRED_AND_TABLE = make_table([](int a, int b) { return wired_logic(a, b, 0); });
constexpr logic_table WIRED_OR_TABLE = make_table([](int a, int b) { return wired_logic(a, b, 1); });
constexpr logic_table WIRED_F0_TABLE = make_table([](int a, int b) { return wired_filled(a, b, F0); });
constexpr logic_table WIRED_F1_TABLE = make_table([](int a, int b) { return wired_filled(a, b, F1); });
// An undriven pair, Z with Z, resolves to P0 here and to P1 in the next table.
constexpr logic_table WIRED_TRI0_TABLE = make_table([](int a, int b) { return wired_filled(a, b, P0); });
constexpr logic_table WIRED_TRI1_TABLE = make_table([](int a, int b) { return wired_filled(a, b, P1); });

constexpr logic_row RMOS_TABLE = make_row([](int a) {
  if (a >= LS_U) return static_cast<int>(LS_PX);
  unsigned m = points(a);
  if (m & (1u << A0)) m = (m & ~(1u << A0)) | (1u << P0);
  if (m & (1u << A1)) m = (m & ~(1u << A1)) | (1u << P1);
  return hull(m);
});
// Keeps the strongest strength the state can have and drops its value: AP0 gives X, P0 gives PX
// and F1 gives Z.
constexpr logic_row WEAK_CMOS_X_TABLE = make_row([](int a) {
  if (a == kU) return kZ;
  if (a == kC) return kX;
  int strongest = 2;
  for (int p = kLo[a]; p <= kHi[a]; ++p)
    if (point_strength(p) < strongest) strongest = point_strength(p);
  return strongest == 0 ? kX : strongest == 1 ? static_cast<int>(LS_PX) : kZ;
});
constexpr logic_strength_table STRGCD =
    make_strength_table([](int s0, int s1, int v) { return strgcd(s0, s1, v, false); });
constexpr logic_strength_table INV_STRGCD =
    make_strength_table([](int s0, int s1, int v) { return strgcd(s0, s1, v, true); });
constexpr logic_strength_table BUFF_STRGCD = make_strength_table(buff_strgcd);
// The gate tables yield 0, 1 or 2, which are also the states A0, A1 and X, so they can index the
// drive table directly. Bit 0 of k picks the inverting drive: k = 1 with both inputs 1 and s = 0
// gives A0.
constexpr two_input_gate_table TWO_INPUT_GATE_TABLE = [] {
  two_input_gate_table t{};
  for (int k = 0; k < 4; ++k) {
    const logic_table& gate = k < 2 ? AND_TABLE : OR_TABLE;  // AND, NAND, OR, NOR
    const logic_strength_table& drive = (k & 1) != 0 ? INV_STRGCD : STRGCD;
    for (int s = 0; s < 9; ++s)
      for (int a = 0; a < LOGIC_STATE_COUNT; ++a)
        for (int b = 0; b < LOGIC_STATE_COUNT; ++b) t[k][s][a][b] = drive[s][gate[a][b]];
  }
  return t;
}();
constexpr logic_int_row STRENGTH = make_int_row(strength_class);

// Floating is tested first because F0 and F1 also have a level and would otherwise take the delay
// of a 0 or a 1.
constexpr logic_int_row DELAY_TABLE = make_int_row([](int a) {
  if (floating_only(a)) return static_cast<int>(LS_DELAY_TURN_OFF);
  return level(a) == 2 ? static_cast<int>(LS_DELAY_MIN) : level(a);
});
constexpr logic_int_row PP_DELAY_STATE_TABLE =
    make_int_row([](int a) { return floating_only(a) ? 3 : level(a); });
constexpr std::array<std::array<int, 4>, 4> PP_DELAY_TABLE12 = [] {
  std::array<std::array<int, 4>, 4> t{};
  for (int n = 0; n < 4; ++n)
    for (int o = 0; o < 4; ++o) t[n][o] = pp_transition(n, o);
  return t;
}();
constexpr std::array<std::array<int, 4>, 4> CLK_EVENT_TABLE = [] {
  std::array<std::array<int, 4>, 4> t{};
  for (int o = 0; o < 4; ++o)
    for (int n = 0; n < 4; ++n) t[o][n] = clk_event(o, n);
  return t;
}();
constexpr logic_int_table SETRESET_TABLE = make_int_table(setreset);

constexpr logic_int_table FAULT_TABLE_ACC = make_int_table([](int g, int f) { return g != f ? 1 : 0; });
// Indexed by good state, then faulty state. A faulty state inside the good interval does not
// count: good X with faulty 0 gives 0, good 0 with faulty X gives 1.
constexpr logic_int_table FAULT_TABLE_FAST =
    make_int_table([](int g, int f) { return within(f, g) ? 0 : 1; });
constexpr logic_int_table FAULT_TABLE_SUPX = make_int_table([](int g, int f) {
  // Faulty values that count: the single-level states and Z.
  constexpr const char* kLetters = "01XLHWVAZNPQJGKRFTBDEUC";
  constexpr const char* kCounted = "01LHVAZNPQJGK";
  for (const char* c = kCounted; *c; ++c)
    if (kLetters[f] == *c) return within(f, g) ? 0 : 1;
  return 0;
});
// Not constant, unlike the tables around it: it starts as a copy of FAULT_TABLE_ACC and can be
// overwritten with another table of its type.
logic_int_table FAULT_TABLE = FAULT_TABLE_ACC;
constexpr logic_int_table DETECT_TABLE = make_int_table([](int g, int f) { return detect(g, f, false); });
// Good 0 with faulty Z gives 1 here but 0 in DETECT_TABLE.
constexpr logic_int_table Z_DETECT_TABLE = make_int_table([](int g, int f) { return detect(g, f, true); });

// The search ends at state 20, so the letters U and C yield -1 like any unknown character.
int convl(int ch) {
  const char c = static_cast<char>(std::toupper(ch));
  for (int s = 0; s <= 20; ++s)
    if (logic_state_chr[s] == c) return s;
  return -1;
}

// For 0, 1, X and Z only the first character counts, so "1abc" reads as 1.
int sim_get_value(const char* word) {
  if (word == nullptr || *word == '\0') return -1;
  switch (word[0]) {
    case '0': return 0;
    case '1': return 1;
    case 'X': case 'x': return 2;
    case 'Z': case 'z': return 8;
    default: break;
  }
  // Full names come before the single-letter fallback, or "A0" would be read as the letter A,
  // which is F1.
  for (int s = 0; s <= 20; ++s)
    if (xpt_strcaseeq(word, logic_state_str[s])) return s;
  // S is no state letter, so without these two tests both words would end in -1.
  if (xpt_strcaseeq(word, "SA0")) return 0;
  if (xpt_strcaseeq(word, "SA1")) return 1;
  return convl(static_cast<unsigned char>(word[0]));
}
