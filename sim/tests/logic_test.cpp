// The logic-state tables checked against an independent model. The
// oracle below works on explicit sets of (value, strength) points, a
// different representation from the interval arithmetic of the tables, and
// the tables that are also published letter by letter are compared with
// those letters.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "sim/sim_logic.h"

namespace {

// A state's number is its index in this string. The first 21 states are ranges on the strength
// scale; the last two, U and C, need rules of their own wherever points alone would not do.
const std::string kLetters = "01XLHWVAZNPQJGKRFTBDEUC";

// A point: value 0/1 and strength 0 active, 1 passive, 2 floating.
using Point = std::pair<int, int>;
using Points = std::set<Point>;

// Scale position from strong 0 (0) to strong 1 (5).
int pos(Point p) { return p.first == 0 ? p.second : 5 - p.second; }
// Inverse of pos: positions 0 to 2 are value 0 growing weaker, 3 to 5 are value 1 growing
// stronger, so position 4 becomes {1, 1}, a passive 1.
Point at(int position) { return position <= 2 ? Point{0, position} : Point{1, 5 - position}; }

// The interval column of the state table, as scale positions.
Points pts(int s) {
  // Six positions allow 21 ranges, and the first 21 columns hold each of them once, so hull finds
  // exactly one state for a nonempty set. U and C repeat the full range of X, so their points
  // cannot tell them from X.
  static const int lo[] = {0, 5, 0, 1, 4, 1, 2, 3, 2, 0, 4, 1, 3, 0, 3, 2, 1, 2, 0, 1, 0, 0, 0};
  static const int hi[] = {0, 5, 5, 1, 4, 4, 2, 3, 3, 1, 5, 2, 4, 2, 5, 4, 3, 5, 3, 5, 4, 5, 5};
  Points r;
  for (int i = lo[s]; i <= hi[s]; ++i) r.insert(at(i));
  return r;
}

std::pair<int, int> span(const Points& ps) {
  // Both starting ends lie off the scale, so the first point replaces them; an empty set returns
  // {9, -1}, which no state has.
  int lo = 9, hi = -1;
  for (Point p : ps) lo = std::min(lo, pos(p)), hi = std::max(hi, pos(p));
  return {lo, hi};
}

// Turns a set of points back into a state by its two ends alone. Gaps are filled: strong 0
// together with strong 1 gives X, though the set lacks the positions between. U and C are never
// returned.
int hull(const Points& ps) {
  for (int s = 0; s < 21; ++s)
    if (span(pts(s)) == span(ps)) return s;
  return -1;
}

// Level 0 or 1 when the whole range has one value, otherwise 2 for unknown, which includes Z, U
// and C.
int lvl(int s) {
  bool z = false, o = false;
  for (Point p : pts(s)) (p.first ? o : z) = true;
  return s >= 21 || (z && o) ? 2 : o;
}
// True for V, A and Z. The early return matters little for the result but keeps U and C out of the
// range logic.
bool floating_only(int s) {
  if (s >= 21) return false;
  for (Point p : pts(s))
    if (p.second != 2) return false;
  return true;
}
// The state of a letter.
int L(char c) {
  for (int i = 0; i < 23; ++i)
    if (kLetters[i] == c) return i;
  ADD_FAILURE() << "no state letter " << c;
  return 0;
}

// Outcome of two drivers at single points. The lower strength number wins; at equal strength with
// opposite values, `dominant` picks the value, and -1 leaves both outcomes possible.
Points resolve(Point p, Point q, int dominant) {
  if (p.second != q.second) return {p.second < q.second ? p : q};
  if (p.first == q.first) return {p};
  if (dominant >= 0) return {p.first == dominant ? p : q};
  return {p, q};
}
// Resolves each point of one state against each point of the other and takes the range of the
// outcomes. V with J: floating 0 against floating 1 leaves both, against passive 1 it loses, so
// positions 2 to 4 remain, which is R.
int resolve_all(int a, int b, int dominant) {
  Points r;
  for (Point p : pts(a))
    for (Point q : pts(b))
      for (Point x : resolve(p, q, dominant)) r.insert(x);
  return hull(r);
}
// The order of tests matters: C absorbs even U, and U survives only beside another U. Strong 0
// against strong 1 must be caught before resolve_all, which would call it X instead of C.
int bus(int a, int b) {
  if (a == L('C') || b == L('C')) return L('C');
  if (a == L('U') && b == L('U')) return L('U');
  if (a == L('U') || b == L('U')) return L('X');
  if ((a == 0 && b == 1) || (a == 1 && b == 0)) return L('C');
  return resolve_all(a, b, -1);
}

// Expands to two nested loops over all 529 pairs, so one statement or block can follow; it
// declares a and b for that body.
#define FOR_ALL_PAIRS for (int a = 0; a < 23; ++a) for (int b = 0; b < 23; ++b)

}  // namespace

TEST(LogicStates, TextForms) {
  EXPECT_EQ(std::string(logic_state_chr), kLetters);
  // Where an unknown's name has two strength letters, the first belongs to the 1 end and the
  // second to the 0 end: PFX is R, from floating 0 up to passive 1.
  const char* names[] = {"A0",  "A1",  "AX",  "P0",  "P1",  "PX",  "F0",  "F1",
                         "FX",  "AP0", "AP1", "PF0", "PF1", "AF0", "AF1", "PFX",
                         "FPX", "AFX", "FAX", "APX", "PAX", "U",   "C"};
  for (int s = 0; s < 23; ++s) {
    EXPECT_STREQ(logic_state_str[s], names[s]);
    EXPECT_EQ(logic_level_chr[s], "01X"[lvl(s)]) << s;
  }
  EXPECT_STREQ(logic_strength_str[3], "unknown_active");
}

TEST(LogicStates, GateTablesFollowLevels) {
  FOR_ALL_PAIRS {
    int x = lvl(a), y = lvl(b);
    int and_ = (x == 0 || y == 0) ? 0 : (x == 1 && y == 1) ? 1 : 2;
    int or_ = (x == 1 || y == 1) ? 1 : (x == 0 && y == 0) ? 0 : 2;
    int xor_ = (x == 2 || y == 2) ? 2 : (x != y);
    EXPECT_EQ(AND_TABLE[a][b], and_);
    EXPECT_EQ(OR_TABLE[a][b], or_);
    EXPECT_EQ(XOR_TABLE[a][b], xor_);
  }
  // These one-input tables depend on the level alone. FLOAT drops the strength too, so strong 0
  // and passive 0 both become V.
  for (int s = 0; s < 23; ++s) {
    EXPECT_EQ(ACTIVE[s], lvl(s));
    EXPECT_EQ(INV_TABLE[s], lvl(s) == 2 ? 2 : 1 - lvl(s));
    EXPECT_EQ(FLOAT[s], L("VAZ"[lvl(s)]));
  }
}

TEST(LogicStates, MirrorAndRange) {
  for (int s = 0; s < 21; ++s) {
    // Swapping the value at equal strength moves position p to 5 - p, so R (2 to 4) becomes F (1
    // to 3). Doing it twice must give the state back.
    Points m;
    for (Point p : pts(s)) m.insert({1 - p.first, p.second});
    EXPECT_EQ(INVSTRG_TABLE[s], hull(m)) << s;
    EXPECT_EQ(INVSTRG_TABLE[INVSTRG_TABLE[s]], s);
  }
  EXPECT_EQ(INVSTRG_TABLE[L('U')], L('U'));
  EXPECT_EQ(INVSTRG_TABLE[L('C')], L('C'));
  EXPECT_EQ(INVSTRG_TABLE[L('R')], L('F'));
  EXPECT_EQ(INVSTRG_TABLE[L('T')], L('B'));
  EXPECT_EQ(INVSTRG_TABLE[L('D')], L('E'));
  FOR_ALL_PAIRS {
    int want;
    if (a == L('U') && b == L('U')) want = L('U');
    else if (a == L('C') && b == L('C')) want = L('C');
    else if (a >= 21 || b >= 21) want = L('X');
    else {
      // The union covers either state without resolving a contest between them, so 0 with 1 gives
      // X here, not C.
      Points u = pts(a);
      for (Point p : pts(b)) u.insert(p);
      want = hull(u);
    }
    EXPECT_EQ(STRG_RANGE[a][b], want) << a << "," << b;
  }
}

TEST(LogicStates, WiredBusRegAndFilledNets) {
  // The register rule differs from the bus in that a purely floating state yields completely to
  // one that is not: V with J is J, while the bus gives R. Z yields even to V or A; otherwise two
  // floating states resolve as on the bus.
  FOR_ALL_PAIRS {
    EXPECT_EQ(WIRED_BUS_TABLE[a][b], bus(a, b)) << a << "," << b;
    int reg;
    if (a == L('C') || b == L('C')) reg = L('C');
    else if (a == L('U') && b == L('U')) reg = L('U');
    else if (a == L('U') || b == L('U')) reg = L('X');
    else if (a == L('Z')) reg = b;
    else if (b == L('Z')) reg = a;
    else if (floating_only(a) && !floating_only(b)) reg = b;
    else if (floating_only(b) && !floating_only(a)) reg = a;
    else reg = bus(a, b);
    EXPECT_EQ(WIRED_REG_TABLE[a][b], reg) << a << "," << b;
    const logic_table* filled[] = {&WIRED_F0_TABLE, &WIRED_F1_TABLE, &WIRED_TRI0_TABLE,
                                   &WIRED_TRI1_TABLE};
    const Point fill[] = {{0, 2}, {1, 2}, {0, 1}, {1, 1}};
    for (int k = 0; k < 4; ++k) {
      // The fill acts after the bus result is known: each floating point becomes the fill point,
      // whatever its value was. Z with V on tri1 resolves to Z, and both its points turn into
      // passive 1, giving H.
      int r = bus(a, b), want = r;
      if (r < 21) {
        Points m;
        for (Point p : pts(r)) m.insert(p.second == 2 ? fill[k] : p);
        want = hull(m);
      }
      EXPECT_EQ((*filled[k])[a][b], want) << k << ":" << a << "," << b;
    }
    for (const logic_table* t : {&WIRED_BUS_TABLE, &WIRED_REG_TABLE, &WIRED_AND_TABLE,
                                 &WIRED_OR_TABLE, &WIRED_F0_TABLE, &WIRED_TRI1_TABLE, &STRG_RANGE,
                                 &AND_TABLE, &XOR_TABLE})
      EXPECT_EQ((*t)[a][b], (*t)[b][a]);
  }
  // The published diagonals (one driver).
  const char* diag[] = {"01XLHWVVVNPQRGTRQTGDEUC", "01XLHWAAANPFJBKJFKBDEUC",
                        "01XLHWLLLNPLWNDWLDNDEUC", "01XLHWHHHNPWHEPHWPEDEUC"};
  // Feeding one state to both inputs stands for a single driver because bus(s, s) returns s. The
  // rows therefore show the fill alone: Z turns into V, A, L and H in turn.
  const logic_table* filled[] = {&WIRED_F0_TABLE, &WIRED_F1_TABLE, &WIRED_TRI0_TABLE, &WIRED_TRI1_TABLE};
  for (int k = 0; k < 4; ++k)
    for (int s = 0; s < 23; ++s) EXPECT_EQ(kLetters[(*filled[k])[s][s]], diag[k][s]) << k << ":" << s;
}

TEST(LogicStates, WiredAndOrMatchRuleAndPublishedTables) {
  const char* and_rows[] = {
      "0000000000000000000000C", "01X111111X111X1111X1XXC", "0XXXXXXXXXXXXXXXXXXXXXC",
      "01XLLLLLLNDLLNDLLDNDNXC", "01XLHWHHHNPWHEPHWPEDEXC", "01XLWWWWWEDWWEDWWDEDEXC",
      "01XLHWVVVNPQRGTRFTBDEXC", "01XLHWVAZNPQJGKRFTBDEXC", "01XLHWVZZNPFRBTRFTBDEXC",
      "0XXNNENNNNXNNNXENXNXNXC", "01XDPDPPPXPDPXPPDPXDXXC", "01XLWWQQFNDQWGDWFDBDEXC",
      "01XLHWRJRNPWJEKRWTEDEXC", "0XXNEEGGBNXGEGXEBXBXEXC", "01XDPDTKTXPDKXKTDTXDXXC",
      "01XLHWRRREPWRETRWTEDEXC", "01XLWWFFFNDFWBDWFDBDEXC", "01XDPDTTTXPDTXTTDTXDXXC",
      "0XXNEEBBBNXBEBXEBXBXEXC", "01XDDDDDDXDDDXDDDDXDXXC", "0XXNEEEEENXEEEXEEXEXEXC",
      "0XXXXXXXXXXXXXXXXXXXXUC", "CCCCCCCCCCCCCCCCCCCCCCC"};
  const char* or_rows[] = {
      "01X0000000X000X00X0X0XC", "1111111111111111111111C", "X1XXXXXXXXXXXXXXXXXXXXC",
      "01XLHWLLLNPLWNDWLDNDEXC", "01XHHHHHHEPHHEPHHPEPEXC", "01XWHWWWWEDWWEDWWDEDEXC",
      "01XLHWVAZNPQJGKRFTBDEXC", "01XLHWAAANPFJBKRFTBDEXC", "01XLHWZAZNPFRBTRFTBDEXC",
      "01XNEENNNNXNENXENXNXEXC", "X1XPPDPPPXPPPXPPDPXPXXC", "01XLHWQFFNPQWGDWFDBDEXC",
      "01XWHWJJREPWJEKRWTEDEXC", "01XNEEGBBNXGEGXEBXBXEXC", "X1XDPDKKTXPDKXKTDTXDXXC",
      "01XWHWRRREPWRETRWTEDEXC", "01XLHWFFFNDFWBDWFDBDEXC", "X1XDPDTTTXPDTXTTDTXDXXC",
      "01XNEEBBBNXBEBXEBXBXEXC", "X1XDPDDDDXPDDXDDDDXDXXC", "01XEEEEEEEXEEEXEEXEXEXC",
      "X1XXXXXXXXXXXXXXXXXXXUC", "CCCCCCCCCCCCCCCCCCCCCCC"};
  // For these pairs the published tables hold the plain bus result instead of the dominant-value
  // rule. W with N under AND would be N by the rule, but the table has E, as the bus does.
  const char* and_pairs[] = {"WN", "VF", "VB", "ZQ", "ZG", "NR", "QF", "QB", "GF", "GB"};
  const char* or_pairs[] = {"WP", "AR", "AT", "ZJ", "ZK", "PF", "JR", "JT", "KR", "KT"};
  auto listed = [](const char* const* pairs, int a, int b) {
    // The pair matches in either order. The count is fixed because the pointer parameter carries
    // no length, so both lists must keep ten entries.
    for (int i = 0; i < 10; ++i)
      if ((L(pairs[i][0]) == a && L(pairs[i][1]) == b) || (L(pairs[i][0]) == b && L(pairs[i][1]) == a))
        return true;
    return false;
  };
  FOR_ALL_PAIRS {
    EXPECT_EQ(kLetters[WIRED_AND_TABLE[a][b]], and_rows[a][b]) << kLetters[a] << kLetters[b];
    EXPECT_EQ(kLetters[WIRED_OR_TABLE[a][b]], or_rows[a][b]) << kLetters[a] << kLetters[b];
    for (int d = 0; d < 2; ++d) {
      int want;
      int strong = d;  // A0 for AND, A1 for OR
      // U gives way to the dominating strong level, since the other input then cannot change the
      // result; beside any other state except U or C it gives X. Strong 0 with strong 1 reaches
      // resolve_all and yields d, not C.
      if (a == L('C') || b == L('C')) want = L('C');
      else if (a == L('U') && b == L('U')) want = L('U');
      else if ((a == L('U') && b == strong) || (b == L('U') && a == strong)) want = strong;
      else if (a == L('U') || b == L('U')) want = L('X');
      else if (listed(d ? or_pairs : and_pairs, a, b)) want = bus(a, b);
      else want = resolve_all(a, b, d);
      EXPECT_EQ((d ? WIRED_OR_TABLE : WIRED_AND_TABLE)[a][b], want);
    }
  }
}

TEST(LogicStates, SwitchAndStrengthTables) {
  for (int s = 0; s < 23; ++s) {
    EXPECT_EQ(kLetters[RMOS_TABLE[s]], "LHWLHWVAZLHQJQJRFRFWWWW"[s]) << s;
    EXPECT_EQ(kLetters[WEAK_CMOS_X_TABLE[s]], "XXXWWWZZZXXWWXXWWXXXXZX"[s]) << s;
    int strongest = 2, lo = 9, hi = -1;
    for (Point p : pts(s)) {
      strongest = std::min(strongest, p.second);
      if (pos(p) < lo) lo = pos(p);
      if (pos(p) > hi) hi = pos(p);
    }
    if (s < 21) {
      Points r;
      for (Point p : pts(s)) r.insert({p.first, p.second == 0 ? 1 : p.second});
      EXPECT_EQ(RMOS_TABLE[s], hull(r));
      // Only the ends count: X has active ends on both sides and gets 0, although it spans weaker
      // points. Unequal ends give 3 if one is active (N), else 4 (Q).
      int se = at(lo).second, he = at(hi).second;
      int want = se == he ? se : std::min(se, he) == 0 ? 3 : 4;
      EXPECT_EQ(STRENGTH[s], want) << s;
    }
  }
  // U and C are stated apart because their full point range would give 0.
  EXPECT_EQ(STRENGTH[L('U')], 4);
  EXPECT_EQ(STRENGTH[L('C')], 3);
  for (int code = 0; code < 9; ++code) {
    // A drive code packs two strengths as s0 + 3 * s1, so code 2 is a floating 0 and an active 1.
    int s0 = code % 3, s1 = code / 3;
    Point p0{0, s0}, p1{1, s1};
    for (int v = 0; v < 23; ++v) {
      for (int inv = 0; inv < 2; ++inv) {
        // Inversion comes before the strength is chosen, so s0 applies to an output of 0, not to
        // an input of 0.
        int l = lvl(v);
        if (inv && l != 2) l = 1 - l;
        int want;
        if (l == 0) want = s0 == 2 ? L('Z') : hull({p0});
        else if (l == 1) want = s1 == 2 ? L('Z') : hull({p1});
        else want = hull({p0, p1});
        EXPECT_EQ((inv ? INV_STRGCD : STRGCD)[code][v], want) << code << ":" << v;
      }
      // Unlike the tables above, a buffer passes V, A and Z through, and a floating drive strength
      // keeps the value, giving V or A rather than Z.
      int want;
      if (v == L('V') || v == L('A') || v == L('Z')) want = v;
      else if (lvl(v) == 0) want = hull({p0});
      else if (lvl(v) == 1) want = hull({p1});
      else {
        Points ps = pts(v);
        // The ends must be compared by scale position: the pair's own order would put strong 1
        // before floating 1. With code 0, R keeps its floating low end and its high end becomes
        // strong 1, giving T.
        Point lo = *std::min_element(ps.begin(), ps.end(), [](Point x, Point y) { return pos(x) < pos(y); });
        Point hi = *std::max_element(ps.begin(), ps.end(), [](Point x, Point y) { return pos(x) < pos(y); });
        want = hull({lo.second == 2 ? lo : p0, hi.second == 2 ? hi : p1});
      }
      EXPECT_EQ(BUFF_STRGCD[code][v], want) << code << ":" << v;
    }
  }
  // Code 2 with X gives T; code 8 gives Z for every input; BUFF keeps floats.
  EXPECT_EQ(STRGCD[2][L('X')], L('T'));
  for (int v = 0; v < 23; ++v) EXPECT_EQ(STRGCD[8][v], L('Z'));
  EXPECT_EQ(BUFF_STRGCD[8][0], L('V'));
  EXPECT_EQ(BUFF_STRGCD[8][1], L('A'));
  EXPECT_EQ(BUFF_STRGCD[0][L('R')], L('T'));
  EXPECT_EQ(BUFF_STRGCD[0][L('F')], L('B'));
}

TEST(LogicStates, DelayClockAndSetResetTables) {
  // The delay-kind, path-class and strength-class columns of the state table.
  const char* delay_col = "01301322201010133333333";
  const char* path_col = "01201233301010122222222";
  const char* strength_col = "00011122233443344333343";
  for (int s = 0; s < 23; ++s) {
    // Floating is tested first because V and A also have a known level. The two tables swap codes:
    // floating is 2 and unknown 3 here, the reverse in the path table.
    int d = floating_only(s) ? 2 : lvl(s) == 2 ? 3 : lvl(s);
    EXPECT_EQ(DELAY_TABLE[s], d);
    EXPECT_EQ(PP_DELAY_STATE_TABLE[s], floating_only(s) ? 3 : lvl(s));
    EXPECT_EQ(DELAY_TABLE[s], delay_col[s] - '0');
    EXPECT_EQ(PP_DELAY_STATE_TABLE[s], path_col[s] - '0');
    EXPECT_EQ(STRENGTH[s], strength_col[s] - '0');
  }
  // The twelve entries off the diagonal are 0 to 11, each once; 12 marks an unchanged code.
  const int pp[4][4] = {{12, 1, 9, 5}, {0, 12, 7, 3}, {6, 8, 12, 11}, {2, 4, 10, 12}};
  const int clk[4][4] = {{0, 4, 1, 3}, {7, 0, 5, 3}, {6, 2, 0, 3}, {3, 3, 3, 3}};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      EXPECT_EQ(PP_DELAY_TABLE12[i][j], pp[i][j]);
      EXPECT_EQ(CLK_EVENT_TABLE[i][j], clk[i][j]);
    }
  // Strength plays no part, so each entry covers every pair of states with the same two levels; Z,
  // U and C use index 2.
  const int sr[3][3] = {{4, 3, 5}, {2, 1, 7}, {5, 8, 5}};  // [SET level][CLR level]
  FOR_ALL_PAIRS EXPECT_EQ(SETRESET_TABLE[a][b], sr[lvl(a)][lvl(b)]);
}

TEST(LogicStates, FaultAndDetectTables) {
  // The faulty states that the SUPX table counts: those with a known level, plus Z. For the others
  // its entry is 0 even when the range test fails.
  const std::string counted = "01LHVAZNPQJGK";
  FOR_ALL_PAIRS {
    const int g = a, f = b;
    Points gp = pts(g), fp = pts(f);
    bool within = std::includes(gp.begin(), gp.end(), fp.begin(), fp.end());
    EXPECT_EQ(FAULT_TABLE_ACC[g][f], g != f);
    EXPECT_EQ(FAULT_TABLE_FAST[g][f], !within);
    EXPECT_EQ(FAULT_TABLE_SUPX[g][f], counted.find(kLetters[f]) != std::string::npos ? !within : 0);
    EXPECT_EQ(FAULT_TABLE[g][f], FAULT_TABLE_ACC[g][f]);
    for (int z = 0; z < 2; ++z) {
      // A floating point looks the same whatever its value, so V, A and Z each show the single
      // outcome 2.
      auto seen = [](Point p) { return p.second == 2 ? 2 : p.first; };
      std::set<int> gs;
      for (Point p : gp) gs.insert(seen(p));
      int want = 0;
      // Detection needs a good state with one visible outcome, and without z that outcome may not
      // be floating.
      if (gs.size() == 1 && (z || *gs.begin() != 2)) {
        int good = *gs.begin(), differ = 0;
        for (Point p : fp)
          if (seen(p) != good && (z || seen(p) != 2)) ++differ;
        // 1 means every faulty point differs, 2 that only some do. Good 0 against J: passive 1
        // differs, floating 1 counts only with z, so the result is 2 without z and 1 with it.
        want = differ == static_cast<int>(fp.size()) ? 1 : differ ? 2 : 0;
      }
      EXPECT_EQ((z ? Z_DETECT_TABLE : DETECT_TABLE)[g][f], want) << g << "," << f;
    }
  }
}

TEST(LogicStates, PublishedEdgeCases) {
  // NAND with inputs 1 and N: AND gives 0, the inverting drive gives 1.
  EXPECT_EQ(INV_STRGCD[0][AND_TABLE[1][L('N')]], 1);
  EXPECT_EQ(WIRED_BUS_TABLE[0][1], L('C'));
  EXPECT_EQ(WIRED_AND_TABLE[0][1], 0);
  EXPECT_EQ(WIRED_OR_TABLE[0][1], 1);
  EXPECT_EQ(WIRED_BUS_TABLE[L('L')][L('H')], L('W'));
  EXPECT_EQ(WIRED_REG_TABLE[L('Z')][L('H')], L('H'));
  EXPECT_EQ(WIRED_REG_TABLE[L('V')][L('J')], L('J'));
  EXPECT_EQ(WIRED_BUS_TABLE[L('V')][L('J')], L('R'));
  EXPECT_EQ(WIRED_REG_TABLE[L('V')][L('A')], L('Z'));
  EXPECT_EQ(WIRED_TRI1_TABLE[L('Z')][L('V')], L('H'));
  EXPECT_EQ(WIRED_F0_TABLE[L('Z')][L('A')], L('V'));
  EXPECT_EQ(FAULT_TABLE_SUPX[0][L('X')], 0);
  EXPECT_EQ(FAULT_TABLE_FAST[0][L('X')], 1);
  EXPECT_EQ(FAULT_TABLE_ACC[0][L('N')], 1);
  EXPECT_EQ(FAULT_TABLE_FAST[0][L('N')], 1);
  // The range test has a direction: a faulty 0 lies within a good N, but a faulty N reaches
  // outside a good 0.
  EXPECT_EQ(FAULT_TABLE_FAST[L('N')][0], 0);
  EXPECT_EQ(DETECT_TABLE[0][L('J')], 2);
  EXPECT_EQ(Z_DETECT_TABLE[0][L('J')], 1);
}
