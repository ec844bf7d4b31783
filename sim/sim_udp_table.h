// The truth tables of user-defined primitives in the kernel's own symbols:
// conversion from the library's codes, the checks of a table, its split into
// level rows and per-input edge tables, the direct lookup table and the
// evaluation of a descriptor on a set of levels.
//
// Internal symbols (one byte each): 0, 1, 2 (x) match that level; 3 b (0 or
// 1); 4 ? (any level); edge symbols 8 (01), 9 (0x), 10 (0?), 11 (10),
// 12 (1x), 13 (1?), 14 (x0), 15 (x1), 16 (x?), 17 (?0), 18 (?1), 19 (?x),
// 20 p, 21 n, 22 * (any edge); 23 - (output column only: no change).
// Codes 8, 9, 11, 12, 14 and 15 are also the codes of an actual transition.
#pragma once

#include <cstdint>

struct kyp_udp;
struct udp_type;
struct udp_edge_table;

enum udp_symbol : uint8_t {
  UDP_0 = 0, UDP_1 = 1, UDP_X = 2, UDP_B = 3, UDP_ANY = 4,
  UDP_E01 = 8, UDP_E0X = 9, UDP_E0Q = 10, UDP_E10 = 11, UDP_E1X = 12, UDP_E1Q = 13,
  UDP_EX0 = 14, UDP_EX1 = 15, UDP_EXQ = 16, UDP_EQ0 = 17, UDP_EQ1 = 18, UDP_EQX = 19,
  UDP_P = 20, UDP_N = 21, UDP_STAR = 22, UDP_NOCHANGE = 23,
};
// Direct-table mark of a level combination that no level row matches.
inline constexpr uint8_t UDP_NO_ROW = 24;
// Direct tables are built up to this many entries (8 levels).
inline constexpr int UDP_DIRECT_MAX = 6561;

// Column kinds of a library table.
enum udp_column_kind : int {
  UDP_COL_COMB_INPUT = 0,  // input of a combinational UDP: 0 1 x b ?
  UDP_COL_SEQ_INPUT = 1,   // input of a sequential UDP: also every edge symbol
  UDP_COL_STATE = 2,       // current-state column: 0 1 x ?
  UDP_COL_OUTPUT = 3,      // output (next-state) column: 0 1 x -
};

// The internal symbol of library code `code` in a column of kind `kind`, or
// -1 when the column does not accept it (the caller reports 22229).
int udp_table_symbol(int code, int kind);

// The edge code of an actual transition of an input from level `from` to
// level `to` (both 0..2); UDP_NOCHANGE when they are equal.
int udp_edge_code(int to, int from);

// 1 when table symbol `sym` matches `value` (a level 0..2 or an edge code):
// levels as their symbols say, ? only levels, single edges only themselves,
// groups the edges they list, * every edge, - everything.
int udp_symbol_matches(int sym, int value);

// 1 when symbol a is contained in symbol c (the contradiction check):
// equal; level symbols whose levels are a subset; a single edge in a group
// listing it; any edge group in *.
int udp_symbol_contained(int a, int c);

// Chooses which of `count` edge tables to drop when there are more than 5
// (searching each rule from the last table back): an empty table; a
// one-row table giving x or - on an input whose name begins with "NOTI"
// (ignoring case; a timing-check notifier); a one-row table giving -; a
// one-row table giving x; else the last table. `pin_names[k]` is the name
// of table k's input, `row_width` the symbols per row. Returns the index.
int udp_pick_dropped_edge_table(const udp_edge_table* tables, int count, const char* const* pin_names,
                                int row_width);

// Fills the tables of descriptor `t` (whose type fields are set) from the
// library entry `u`: converts the rows (fatal 22229 for an invalid code),
// splits a sequential table into level rows and edge tables (22225, 22228,
// 22226/22227 with udp_pick_dropped_edge_table, filling up to 5 tables with
// empty ones), warns of contradicting rows (22230, 22231) and builds the
// direct table. `el_name` names the element reported in the messages.
// Returns 0, or -1 after a fatal message (when the message returned).
int udp_build_tables(const kyp_udp& u, udp_type* t, const char* el_name);

// Evaluates descriptor `t` on `levels` (inputs 1..n at 0..n-1, then the
// state S at n for a sequential UDP; the array must have room for n + 1
// entries), with `state` the edge-state byte (read and rewritten when the
// type has edge tables). Returns the output level 0, 1 or 2.
int udp_eval_levels(const udp_type* t, uint8_t* levels, int S, uint8_t* state);
