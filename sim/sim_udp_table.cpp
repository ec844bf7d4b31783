// UDP truth tables: conversion, checks, edge tables, direct table and
// evaluation (see sim_udp_table.h).
#include "sim/sim_udp_table.h"

#include <array>
#include <cctype>
#include <cstring>
#include <vector>

#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xudpaccess.h"
#include "sim/sim_udp.h"

namespace {

// Library code -> internal symbol (255: no symbol).
constexpr std::array<uint8_t, 25> LIB_TO_SYMBOL = {
    255, 255, UDP_0, UDP_1, UDP_X, 255, UDP_B, UDP_ANY, UDP_NOCHANGE,
    UDP_E01, UDP_E10, UDP_P, UDP_N, UDP_STAR, UDP_E0X, UDP_E0Q, UDP_E1X,
    UDP_E1Q, UDP_EX0, UDP_EX1, UDP_EXQ, UDP_EQ0, UDP_EQ1, UDP_EQX, UDP_STAR,
};

// Both range tests rest on the numeric order of the symbols: the levels lie between UDP_0 and
// UDP_ANY, the edges between UDP_E01 and UDP_STAR. A symbol added or moved in the enumeration can
// change what they accept.
constexpr bool is_level_symbol(int s) { return s >= UDP_0 && s <= UDP_ANY; }
constexpr bool is_edge_symbol(int s) { return s >= UDP_E01 && s <= UDP_STAR; }
// Three levels allow six transitions, and each of these symbols names exactly one. The remaining
// edge symbols stand for sets of them.
constexpr bool is_single_edge(int s) {
  return s == UDP_E01 || s == UDP_E0X || s == UDP_E10 || s == UDP_E1X || s == UDP_EX0 || s == UDP_EX1;
}

// Bit set of the values (levels 0..2 at bits 0..2, edge codes at their own
// bit) that each symbol matches.
constexpr uint32_t bit(int v) { return 1u << v; }
constexpr uint32_t ALL_EDGES = bit(UDP_E01) | bit(UDP_E0X) | bit(UDP_E10) | bit(UDP_E1X) | bit(UDP_EX0) | bit(UDP_EX1);
// With these sets a symbol is matched by one AND. UDP_P, for example, accepts 0 to 1, 0 to x and x
// to 1. Level symbols carry no edge bits, so UDP_ANY does not match an input that is shown as an
// edge; UDP_STAR in turn matches no steady level.
constexpr std::array<uint32_t, 24> MATCH_SET = [] {
  std::array<uint32_t, 24> m{};
  m[UDP_0] = bit(0);
  m[UDP_1] = bit(1);
  m[UDP_X] = bit(2);
  m[UDP_B] = bit(0) | bit(1);
  m[UDP_ANY] = bit(0) | bit(1) | bit(2);
  for (int e : {UDP_E01, UDP_E0X, UDP_E10, UDP_E1X, UDP_EX0, UDP_EX1}) m[e] = bit(e);
  m[UDP_E0Q] = bit(UDP_E01) | bit(UDP_E0X);
  m[UDP_E1Q] = bit(UDP_E10) | bit(UDP_E1X);
  m[UDP_EXQ] = bit(UDP_EX0) | bit(UDP_EX1);
  m[UDP_EQ0] = bit(UDP_E10) | bit(UDP_EX0);
  m[UDP_EQ1] = bit(UDP_E01) | bit(UDP_EX1);
  m[UDP_EQX] = bit(UDP_E0X) | bit(UDP_E1X);
  m[UDP_P] = bit(UDP_E01) | bit(UDP_E0X) | bit(UDP_EX1);
  m[UDP_N] = bit(UDP_E10) | bit(UDP_E1X) | bit(UDP_EX0);
  m[UDP_STAR] = ALL_EDGES;
  m[UDP_NOCHANGE] = bit(0) | bit(1) | bit(2) | ALL_EDGES;
  return m;
}();

constexpr std::array<int, 6> POW3 = {1, 3, 9, 27, 81, 243};

// Digit k (0..4) of a state byte read in base 3.
constexpr std::array<std::array<uint8_t, 5>, 256> STATE_DIGITS = [] {
  // Spares the divisions at each evaluation. State byte 7 gives the digits 1, 2, 0, 0, 0, table 0
  // first.
  std::array<std::array<uint8_t, 5>, 256> d{};
  for (int s = 0; s < 256; ++s)
    for (int k = 0, v = s; k < 5; ++k, v /= 3) d[s][k] = static_cast<uint8_t>(v % 3);
  return d;
}();

inline bool row_matches(const uint8_t* row, const uint8_t* values, int columns) {
  for (int c = 0; c < columns; ++c)
    if ((MATCH_SET[row[c]] & bit(values[c])) == 0) return false;
  return true;
}

// Row width - 1 columns hold the inputs (and the current state).
struct table_rows {
  int column = -1;  // edge tables: the input column
  std::vector<uint8_t> data;
  int rows(int width) const { return static_cast<int>(data.size()) / width; }
};

uint8_t* copy_out(const std::vector<uint8_t>& v) {
  // An empty table is stored as null with a row count of 0, so loops over its rows never touch the
  // pointer.
  if (v.empty()) return nullptr;
  auto* p = static_cast<uint8_t*>(m_alloc(v.size()));
  std::memcpy(p, v.data(), v.size());
  return p;
}

// Looks for a row whose inputs all lie within those of another row while the outputs differ. Rows
// "0 1" and "0 ?" with different outputs are reported, as the first lies within the second. Rows
// "0 ?" and "? 1" are not, although both match 0 1, because neither contains the other. Row
// numbers count within the given table, not within the library table.
void report_contradictions(const uint8_t* data, int rows, int width, const char* el_name, const char* udp_name,
                           const char* pin_name) {
  const int columns = width - 1;
  for (int a = 0; a < rows; ++a) {
    const uint8_t* ra = data + a * width;
    // Containment has a direction, so both orders of a pair are tried; two rows with identical
    // inputs are reported twice.
    for (int b = 0; b < rows; ++b) {
      if (a == b) continue;
      const uint8_t* rb = data + b * width;
      if (ra[columns] == rb[columns]) continue;
      bool contained = true;
      for (int c = 0; c < columns && contained; ++c) contained = udp_symbol_contained(ra[c], rb[c]) != 0;
      if (!contained) continue;
      // The evaluation stops at the first matching row, so the lower number wins.
      const int first = (a < b ? a : b) + 1;
      if (pin_name == nullptr)
        sim_xpt_err(2, 22230,
                    "Element %s has a questionable UDP type '%s'.\nConflicting UDP table data combinational row %d "
                    "and row %d.\nThe row %d value will be used when both match during simulation.",
                    el_name, udp_name, a + 1, b + 1, first);
      else
        sim_xpt_err(2, 22231,
                    "Element %s has a questionable UDP type '%s'.\nConflicting UDP table data for edges on pin %s row "
                    "%d and row %d.\nThe row %d value will be used when both match during simulation.",
                    el_name, udp_name, pin_name, a + 1, b + 1, first);
    }
  }
}

int report_invalid(const char* el_name, const char* udp_name, int code) {
  sim_xpt_err(4, 22229, "Element %s has an invalid UDP type '%s'.\nInvalid UDP table data %d. Please recompile.",
              el_name, udp_name, code);
  return -1;
}

// Converts one library row into `out` (width symbols); -1 after 22229.
int convert_row(const unsigned char* lib_row, int inputs, bool sequential, int width, uint8_t* out,
                const char* el_name, const char* udp_name) {
  for (int c = 0; c < width; ++c) {
    // The output test must come first: a combinational row has no state column, so with 2 inputs
    // and width 3 column 2 equals both width - 1 and inputs.
    int kind = c == width - 1       ? UDP_COL_OUTPUT
               : c == inputs        ? UDP_COL_STATE
               : sequential         ? UDP_COL_SEQ_INPUT
                                    : UDP_COL_COMB_INPUT;
    int s = udp_table_symbol(lib_row[c], kind);
    if (s < 0) return report_invalid(el_name, udp_name, lib_row[c]);
    out[c] = static_cast<uint8_t>(s);
  }
  return 0;
}

}  // namespace

int udp_table_symbol(int code, int kind) {
  if (code < 0 || code >= static_cast<int>(LIB_TO_SYMBOL.size())) return -1;
  const int s = LIB_TO_SYMBOL[code];
  if (s == 255) return -1;
  switch (kind) {
    case UDP_COL_COMB_INPUT: return is_level_symbol(s) ? s : -1;
    case UDP_COL_SEQ_INPUT: return (is_level_symbol(s) || is_edge_symbol(s)) ? s : -1;
    // The state and output columns refuse edges and UDP_B; "no change" is accepted as an output
    // alone.
    case UDP_COL_STATE: return (s == UDP_0 || s == UDP_1 || s == UDP_X || s == UDP_ANY) ? s : -1;
    case UDP_COL_OUTPUT: return (s == UDP_0 || s == UDP_1 || s == UDP_X || s == UDP_NOCHANGE) ? s : -1;
    default: return -1;
  }
}

// Both arguments are levels 0 to 2, the new one first: to 1 from 0 gives UDP_E01. Equal levels
// give UDP_NOCHANGE, which is no edge.
int udp_edge_code(int to, int from) {
  static constexpr uint8_t CODE[3][3] = {
      {UDP_NOCHANGE, UDP_E10, UDP_EX0},  // to 0 from 0, 1, x
      {UDP_E01, UDP_NOCHANGE, UDP_EX1},  // to 1
      {UDP_E0X, UDP_E1X, UDP_NOCHANGE},  // to x
  };
  return CODE[to][from];
}

int udp_symbol_matches(int sym, int value) {
  if (sym < 0 || sym > UDP_NOCHANGE || value < 0 || value > 15) return 0;
  return (MATCH_SET[sym] & bit(value)) != 0;
}

int udp_symbol_contained(int a, int c) {
  if (a == c) return 1;
  // Subset test on the level sets: 1 lies within UDP_B, x does not.
  if (is_level_symbol(a) && is_level_symbol(c)) return (MATCH_SET[a] & ~MATCH_SET[c]) == 0;
  if (is_single_edge(a) && is_edge_symbol(c) && !is_single_edge(c)) return (MATCH_SET[c] & bit(a)) != 0;
  // A symbol for several transitions counts as contained in UDP_STAR or in itself, but in no other
  // set.
  if (is_edge_symbol(a) && !is_single_edge(a) && c == UDP_STAR) return 1;
  return 0;
}

int udp_pick_dropped_edge_table(const udp_edge_table* tables, int count, const char* const* pin_names,
                                int row_width) {
  // Reads the output of the first row, so the row count must be tested before it: an empty table
  // has no data.
  auto out_of = [&](int k) { return tables[k].data[row_width - 1]; };
  // The passes go from the least to the most loss, and each one takes the last table that fits.
  // udp_build_tables passes tables with at least one row, so for its calls the choice starts with
  // the next pass.
  for (int k = count - 1; k >= 0; --k)
    if (tables[k].rows == 0) return k;
  for (int k = count - 1; k >= 0; --k) {
    // A lone row that yields x or "no change" qualifies here if its pin name begins with NOTI in
    // either case.
    if (tables[k].rows != 1 || (out_of(k) != UDP_X && out_of(k) != UDP_NOCHANGE)) continue;
    const char* n = pin_names[k];
    if (n != nullptr && std::strlen(n) >= 4 && std::toupper(static_cast<unsigned char>(n[0])) == 'N' &&
        std::toupper(static_cast<unsigned char>(n[1])) == 'O' && std::toupper(static_cast<unsigned char>(n[2])) == 'T' &&
        std::toupper(static_cast<unsigned char>(n[3])) == 'I')
      return k;
  }
  for (int k = count - 1; k >= 0; --k)
    if (tables[k].rows == 1 && out_of(k) == UDP_NOCHANGE) return k;
  for (int k = count - 1; k >= 0; --k)
    if (tables[k].rows == 1 && out_of(k) == UDP_X) return k;
  return count - 1;
}

int udp_build_tables(const kyp_udp& u, udp_type* t, const char* el_name) {
  const int n = t->inputs;
  const int width = t->row_width;
  const bool sequential = t->has_state != 0;
  const char* udp_name = u.name != nullptr ? u.name : "";
  // Cleared first so that a return with -1 leaves a descriptor without rows or tables.
  t->level_rows = 0;
  t->levels = nullptr;
  t->direct = nullptr;
  t->edge_tables = 0;

  std::vector<uint8_t> levels;
  std::vector<table_rows> edges;
  std::vector<uint8_t> row(static_cast<size_t>(width));
  for (int r = 0; r < u.rows; ++r) {
    // The library rows have their own stride, u.width; the converted rows use width.
    const unsigned char* lib_row = u.table + static_cast<size_t>(r) * static_cast<size_t>(u.width);
    if (convert_row(lib_row, n, sequential, width, row.data(), el_name, udp_name) != 0) return -1;
    int edge_column = -1;
    if (sequential) {
      uint8_t& out = row[static_cast<size_t>(width - 1)];
      const uint8_t state = row[static_cast<size_t>(n)];
      // With a definite state, "no change" equals that state: state 0 and output - become output
      // 0. Rows that mean the same then no longer look contradictory. With state ? the - has to
      // stay, as the result depends on the evaluation.
      if (out == UDP_NOCHANGE && state <= UDP_X) out = state;
      for (int c = 0; c < n; ++c) {
        if (!is_edge_symbol(row[static_cast<size_t>(c)])) continue;
        // A row belongs to the table of its one edge column, so a second edge in it has no place.
        if (edge_column >= 0) {
          sim_xpt_err(4, 22225,
                      "Element %s has an invalid UDP type '%s'.\nMultiple edge values for table entry number %d. "
                      "Please recompile.",
                      el_name, udp_name, r + 1);
          return -1;
        }
        edge_column = c;
      }
    }
    if (edge_column < 0) {
      levels.insert(levels.end(), row.begin(), row.end());
      continue;
    }
    table_rows* table = nullptr;
    // Tables appear in the order in which their columns first show an edge, and rows keep library
    // order within each. Both orders matter, since the evaluation takes the first match.
    for (auto& e : edges)
      if (e.column == edge_column) table = &e;
    if (table == nullptr) {
      if (edges.size() >= 16) {
        sim_xpt_err(4, 22228, "Invalid UDP type '%s'.\nToo many inputs with edge table entries, max 16 allowed for buffer.",
                    udp_name);
        return -1;
      }
      edges.push_back(table_rows{edge_column, {}});
      table = &edges.back();
    }
    table->data.insert(table->data.end(), row.begin(), row.end());
  }

  // The descriptor has five places, and five base-3 digits are what the state byte can hold: 3^5 =
  // 243, while 3^6 = 729 would not fit.
  if (edges.size() > 5) {
    sim_xpt_err(2, 22226,
                "Invalid UDP type '%s'.\nToo many inputs with edge table entries (%d), only 5 allowed.\nSome edge "
                "table entries will be ignored, and the UDP will not be\nevaluated when input events occur only on "
                "the related input pins.",
                udp_name, static_cast<int>(edges.size()));
    while (edges.size() > 5) {
      // Rebuilt in each round because the erase below shifts the tables.
      std::vector<udp_edge_table> view;
      std::vector<const char*> names;
      for (auto& e : edges) {
        view.push_back(udp_edge_table{e.column, e.rows(width), e.data.data()});
        names.push_back(u.in_names != nullptr ? u.in_names[e.column] : nullptr);
      }
      const int k = udp_pick_dropped_edge_table(view.data(), static_cast<int>(view.size()), names.data(), width);
      sim_xpt_err(2, 22227, "Edges at UDP type '%s' pin '%s' are ignored.", udp_name,
                  names[static_cast<size_t>(k)] != nullptr ? names[static_cast<size_t>(k)] : "");
      edges.erase(edges.begin() + k);
    }
  } else if (!edges.empty() && static_cast<int>(edges.size()) < n) {
    // Every input with an edge table triggers an evaluation when it changes:
    // give the others empty tables, lowest input first.
    for (int c = 0; c < n && edges.size() < 5; ++c) {
      bool has = false;
      for (auto& e : edges) has = has || e.column == c;
      if (!has) edges.push_back(table_rows{c, {}});
    }
  }

  report_contradictions(levels.data(), static_cast<int>(levels.size()) / width, width, el_name, udp_name, nullptr);
  for (auto& e : edges) {
    const char* pin = u.in_names != nullptr ? u.in_names[e.column] : "";
    report_contradictions(e.data.data(), e.rows(width), width, el_name, udp_name, pin);
  }

  t->level_rows = static_cast<int32_t>(levels.size()) / width;
  t->levels = copy_out(levels);
  t->edge_tables = static_cast<int32_t>(edges.size());
  for (size_t k = 0; k < edges.size(); ++k)
    t->edge[k] = udp_edge_table{edges[k].column, edges[k].rows(width), copy_out(edges[k].data)};

  const int digits = n + t->has_state;
  int size = 1;
  // Stops as soon as the limit is passed, so size cannot overflow for many inputs. Two inputs with
  // state give 27 entries.
  for (int d = 0; d < digits && size <= UDP_DIRECT_MAX; ++d) size *= 3;
  if (size <= UDP_DIRECT_MAX) {
    auto* direct = static_cast<uint8_t*>(m_alloc(static_cast<size_t>(size)));
    // A sequential type must tell "no level row" from a row that says x, because in the first case
    // the edge tables decide. A combinational type has no edge tables, so x is the final answer.
    std::memset(direct, sequential ? int{UDP_NO_ROW} : int{UDP_X}, static_cast<size_t>(size));
    uint8_t values[16];
    for (int j = 0; j < size; ++j) {
      // Splits the index into levels, input 1 as the most significant digit, the reverse of
      // direct_key: with three digits, 5 becomes 0, 1, 2.
      for (int d = digits - 1, v = j; d >= 0; --d, v /= 3) values[d] = static_cast<uint8_t>(v % 3);
      for (int r = 0; r < t->level_rows; ++r) {
        const uint8_t* lr = t->levels + static_cast<size_t>(r) * static_cast<size_t>(width);
        if (row_matches(lr, values, width - 1)) {
          direct[j] = lr[width - 1];
          // The first row in library order wins, as in scan_levels, so both ways of evaluation
          // agree.
          break;
        }
      }
    }
    t->direct = direct;
  }
  return 0;
}

namespace {

// The edge evaluation: result of the edge tables (23 when none decided),
// `changed` when an edge-table input changed; rewrites the state byte.
inline int eval_edges(const udp_type* t, uint8_t* levels, int S, bool& changed, uint8_t* state) {
  const int columns = t->row_width - 1;
  // The digits are those of the previous evaluation; the byte itself is rewritten only after the
  // loop.
  const auto& old_digits = STATE_DIGITS[*state];
  int result = UDP_NOCHANGE;
  bool decided = false;
  int new_state = 0;
  changed = false;
  for (int k = 0; k < t->edge_tables; ++k) {
    const udp_edge_table& e = t->edge[k];
    const int N = levels[e.column];
    // Summed for every table, even after a result is found. Skipping one would leave a wrong old
    // level and produce a false edge next time.
    new_state += N * POW3[k];
    if (decided || N == old_digits[k]) continue;
    changed = true;
    // The changed input is shown as an edge while the others keep their new levels. If two inputs
    // change at once, each is tried in turn as the edge.
    levels[e.column] = static_cast<uint8_t>(udp_edge_code(N, old_digits[k]));
    for (int r = 0; r < e.rows; ++r) {
      const uint8_t* row = e.data + static_cast<size_t>(r) * static_cast<size_t>(t->row_width);
      if (!row_matches(row, levels, columns)) continue;
      // A row with a definite output ends the search through further tables. A "no change" row
      // only sets the present output S as a provisional result, which a later table may still
      // replace.
      if (row[columns] != UDP_NOCHANGE) {
        result = row[columns];
        decided = true;
      } else if (result == UDP_NOCHANGE) {
        result = S;
      }
      break;
    }
    // Back to the plain level, which the next tables and the level lookup in udp_eval_levels need.
    levels[e.column] = static_cast<uint8_t>(N);
  }
  *state = static_cast<uint8_t>(new_state);
  // An edge that no row covers gives x.
  return result == UDP_NOCHANGE ? UDP_X : result;
}

// The first level row matching `levels`: its output (S for -), or `none`.
inline int scan_levels(const udp_type* t, const uint8_t* levels, int S, int none) {
  const int columns = t->row_width - 1;
  for (int r = 0; r < t->level_rows; ++r) {
    const uint8_t* row = t->levels + static_cast<size_t>(r) * static_cast<size_t>(t->row_width);
    // A "no change" output becomes the present output level S.
    if (row_matches(row, levels, columns)) return row[columns] == UDP_NOCHANGE ? S : row[columns];
  }
  return none;
}

inline int direct_key(const uint8_t* levels, int digits) {
  int key = 0;
  // Levels 1, 0, 2 give (1*3 + 0)*3 + 2 = 11.
  for (int d = 0; d < digits; ++d) key = key * 3 + levels[d];
  return key;
}

}  // namespace

// Level rows outrank edge rows. Take inputs D and C with a single row "D 1, C rising, state ?,
// output 1": table 0 belongs to C, table 1 is the empty one of D. With D at 1 and C at 0 the old
// state byte is 0 + 1*3 = 3. When C rises, the edge row matches and gives 1, and the byte becomes
// 1 + 3 = 4. No level row applies, so the result is 1.
int udp_eval_levels(const udp_type* t, uint8_t* levels, int S, uint8_t* state) {
  const int digits = t->inputs + t->has_state;
  if (t->edge_tables > 0) {
    bool changed = false;
    const int edge_result = eval_edges(t, levels, S, changed, state);
    // The output holds its level if no input with an edge table changed, even when a level row
    // would match. A change on an input without a table has no effect here.
    if (!changed) return S;
    if (t->direct != nullptr) {
      const int e = t->direct[direct_key(levels, digits)];
      // The edge result counts only where no level row covers these levels.
      return e == UDP_NO_ROW ? edge_result : e == UDP_NOCHANGE ? S : e;
    }
    return scan_levels(t, levels, S, edge_result);
  }
  // Types without edge tables depend on the levels alone and leave the state byte as it is.
  if (t->direct != nullptr) {
    const int e = t->direct[direct_key(levels, digits)];
    return e == UDP_NO_ROW ? UDP_X : e == UDP_NOCHANGE ? S : e;
  }
  return scan_levels(t, levels, S, UDP_X);
}
