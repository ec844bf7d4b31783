// Delays and drive strengths from the parameter words of an element (see
// sim_ckt_params.h).
//
// Circuits compiled from VHDL hold delays in time units and strengths as
// 0 strong, 1 passive, 2 high impedance. Circuits compiled from Verilog hold
// delays in picoseconds, as single values or as min:typ:max triples, and
// the Verilog strengths 0..7 (0..2 high impedance, 3..5 passive, 6..7 strong).
#include "sim/sim_ckt_params.h"

#include <algorithm>

#include "lib/xpt/xpt_prim.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_load_msg.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"

namespace {

// Turns the parameter words of one element into its delay fields and strength code in el_array.
// sim_apply_element_params compares the word count with the primitive table, then hands over to
// apply_vhdl or apply_verilog, which know the word layout of each type. Both store the rise, fall
// and turn-off delays first and take the smallest last. Zero and one strengths are classes 0..2,
// usually packed as s0 + 3 * s1, while switch primitives get a plain 0 or 1. The sim_param_state
// passed in carries flags from one element to the next.
enum { kActive = 0, kPassive = 1, kHighZ = 2 };

bool is_udp(int type) { return type >= KYP_UDP_FIRST && type <= KYP_UDP_LAST; }

// The primitive-table entry whose word counts apply (DFF1's for a UDP).
const kyp_prim_rec& counts_of(int type) {
  // Stands in for a type outside the table, so that the caller can compare counts without reading
  // past kyp_prim.
  static const kyp_prim_rec none{};
  if (is_udp(type)) return kyp_prim[DFF1];
  return type >= 1 && type < KYP_PRIM_TABLE_SIZE ? kyp_prim[type] : none;
}

// A delay word as a count of time units; a negative delay counts as 0.
uint32_t to_units(int64_t d, bool verilog) {
  if (d < 0) d = 0;
  if (!verilog) return static_cast<uint32_t>(d);
  // A precision of 0 or less counts as 1, which also avoids dividing by zero.
  int64_t ps = std::max(ps_precision, 1);
  // Rounds to the nearest unit, halves upwards: at 100 ps per unit, 149 gives 1 and 150 gives 2.
  // The 64-bit sum cannot overflow for a 32-bit delay word.
  return static_cast<uint32_t>((d + ps / 2) / ps);
}

// Call this after the delays are stored. The turn-off delay takes part only if `three` says that
// the type has one; otherwise that field may hold a value that was not set here.
void set_smallest(sim_el& e, bool three) {
  e.delay[LS_DELAY_MIN] = std::min(e.delay[LS_DELAY_FALL], e.delay[LS_DELAY_RISE]);
  if (three) e.delay[LS_DELAY_MIN] = std::min(e.delay[LS_DELAY_MIN], e.delay[LS_DELAY_TURN_OFF]);
}

// A VHDL strength word (0..2), or `invalid` with warning 21513 / 21514.
int vhdl_strength(int word, bool zero, int invalid, bool short_zero_text, int el) {
  if (word >= 0 && word <= 2) return word;
  const char* set_to = invalid == kPassive ? "passive" : "active";
  if (zero && short_zero_text)
    sim_load_err(2, 21513, "Unknown Zero drive strength (%d) for element %s (strength set to active).\n", word,
                 sim_get_el_name(el));
  else if (zero)
    sim_load_err(2, 21513, "Unknown Zero drive strength (%d) for element %s\n (strength set to %s).", word,
                 sim_get_el_name(el), set_to);
  else
    sim_load_err(2, 21514, "Unknown One drive strength (%d) for element %s\n (strength set to %s).", word,
                 sim_get_el_name(el), set_to);
  return invalid;
}

void apply_vhdl(int el, const int32_t* w, int count, sim_param_state& st) {
  sim_el& e = el_array[el];
  // Words past the end of the record read as 0.
  auto word = [&](int k) { return k < count ? w[k] : 0; };
  int type = e.type;
  if (type != PULLUP && type != PULLDOWN) {
    // The flags are only ever set, so one element is enough to raise them for the whole circuit.
    // Pull elements are left out because their word 0 is a strength and they have no delay words.
    if (word(4) != 0) st.load_flag = true;
    if (word(2) != 0 || word(3) != 0) st.fanout_delay_flag = true;
  }
  const kyp_prim_rec* p = type >= 1 && type < KYP_PRIM_TABLE_SIZE ? &kyp_prim[type] : nullptr;
  bool three = false;
  int s0 = 0, s1 = 0;
  auto delays = [&](int64_t rise, int64_t fall) {
    e.delay[LS_DELAY_RISE] = to_units(rise, false);
    e.delay[LS_DELAY_FALL] = to_units(fall, false);
  };
  switch (type) {
    case AND_GATE: case NAND_GATE: case OR_GATE: case NOR_GATE: case BUF: case INV: case XOR_GATE:
    case XNOR_GATE: case NAND_LATCH: case NOR_LATCH: case DLATCH: case DFF1: case MEMCELL: case RAM:
    case MPRAM: case CRAM: case CMPRAM:
      delays(word(0), word(1));
      s0 = vhdl_strength(word(5), true, kActive, true, el);
      s1 = vhdl_strength(word(6), false, kActive, false, el);
      break;
    case TSB: case TSI:
      // Each delay is the larger of two words: with word 0 = 4 and word 8 = 6 the rise delay is 6.
      delays(std::max(word(0), word(8)), std::max(word(1), word(6)));
      e.delay[LS_DELAY_TURN_OFF] = to_units(std::max(word(7), word(5)), false);
      three = true;
      s0 = vhdl_strength(word(9), true, kActive, false, el);
      s1 = vhdl_strength(word(10), false, kActive, false, el);
      break;
    case BUFIF0: case BUFIF1: case NOTIF0: case NOTIF1:
      delays(word(0), word(1));
      e.delay[LS_DELAY_TURN_OFF] = to_units(word(5), false);
      three = true;
      s0 = vhdl_strength(word(6), true, kActive, false, el);
      s1 = vhdl_strength(word(7), false, kActive, false, el);
      break;
    case BUFF: case INVF:
      delays(word(0), word(1));
      // For these types an unknown strength falls back to passive, where the gates above fall back
      // to active.
      s0 = vhdl_strength(word(5), true, kPassive, false, el);
      s1 = vhdl_strength(word(6), false, kPassive, false, el);
      break;
    case PULLUP:
      s1 = vhdl_strength(word(0), false, kPassive, false, el);
      break;
    case PULLDOWN:
      s0 = vhdl_strength(word(0), true, kPassive, false, el);
      break;
    default:
      // Delay, switch and wired primitives have no strength words here. Their code is 1 for a
      // switch and 0 otherwise, and the early return keeps the packing below from overwriting it.
      if (p && p->valid && (type == DEL || p->switch_gate || p->wired)) {
        delays(word(0), word(1));
        e.delay[LS_DELAY_TURN_OFF] = to_units(word(5), false);
        three = true;
        e.strength = p->switch_gate ? 1 : 0;
        set_smallest(e, three);
        return;
      }
      sim_load_err(3, 21531, "Primitive type (%d) is out of range for element %s. Please recompile.", type,
                   sim_get_el_name(el));
      e.strength = 0;
      return;
  }
  // Packs two classes of 0..2 into one code of 0..8: zero strength 1 with one strength 2 gives 1 +
  // 3 * 2 = 7. Modulo 3 and division by 3 recover them.
  e.strength = static_cast<uint8_t>(s0 + 3 * s1);
  set_smallest(e, three);
}

// A Verilog strength value as a strength class.
int verilog_class(int value, int el) {
  if (value >= 0 && value <= 2) return kHighZ;
  if (value >= 3 && value <= 5) return kPassive;
  if (value == 6 || value == 7) return kActive;
  sim_load_err(2, 21515, "Unknown drive strength (%d) for element %s\n (strength set to passive).", value,
               sim_get_el_name(el));
  return kPassive;
}

// Only warns; the delays already stored stay as they are. Equal neighbours are accepted. The
// second message uses the next number, so the rise triple takes 21525 and 21526 and the fall
// triple starts at 21527.
void check_triple(const int32_t* t, const char* what, int first_number, int el) {
  if (t[0] > t[1])
    sim_load_err(2, first_number, "Min %s delay %d is greater than typ %s delay %d at element %s.", what, t[0],
                 what, t[1], sim_get_el_name(el));
  if (t[1] > t[2])
    sim_load_err(2, first_number + 1, "Typ %s delay %d is greater than max %s delay %d at element %s.", what,
                 t[1], what, t[2], sim_get_el_name(el));
}

void apply_verilog(int el, const int32_t* w, int count, const kyp_prim_rec& c) {
  sim_el& e = el_array[el];
  int type = e.type;
  auto word = [&](int k) { return k < count ? w[k] : 0; };
  bool three = c.delay_count == 3;
  // Where a type has the same word count in both forms, the record is read as single values.
  bool mtm = count == c.verilog_mtm_words && count != c.verilog_words;
  if (type != PULLUP && type != PULLDOWN) {
    if (!mtm) {
      e.delay[LS_DELAY_RISE] = to_units(word(0), true);
      e.delay[LS_DELAY_FALL] = to_units(word(1), true);
      if (three) e.delay[LS_DELAY_TURN_OFF] = to_units(word(2), true);
    } else {
      // Picks the column within each triple. Option 2 gives column 1, so rise comes from word 1,
      // fall from word 4 and turn-off from word 7. Any option other than 1 or 2 selects the max
      // column.
      int col = sim_mintypmax_delay_option == 1 ? 0 : sim_mintypmax_delay_option == 2 ? 1 : 2;
      e.delay[LS_DELAY_RISE] = to_units(word(col), true);
      e.delay[LS_DELAY_FALL] = to_units(word(3 + col), true);
      if (three) e.delay[LS_DELAY_TURN_OFF] = to_units(word(6 + col), true);
      int32_t rise[3] = {word(0), word(1), word(2)}, fall[3] = {word(3), word(4), word(5)};
      check_triple(rise, "rise", 21525, el);
      check_triple(fall, "fall", 21527, el);
      if (three) {
        int32_t turn[3] = {word(6), word(7), word(8)};
        check_triple(turn, "turn-off", 21529, el);
      }
    }
  }
  const kyp_prim_rec* p = type >= 1 && type < KYP_PRIM_TABLE_SIZE ? &kyp_prim[type] : nullptr;
  int s0 = 0, s1 = 0;
  if (type == PULLUP) {
    s1 = verilog_class(word(0), el);
    s0 = 0;
  } else if (type == PULLDOWN) {
    s0 = verilog_class(word(0), el);
    s1 = 0;
  } else if (is_udp(type) || (p && (p->strength_drive || p->tristate))) {
    // The strength words follow the delays: after three or two triples (word 9 or 6), or after
    // three or two single values (word 3 or 2).
    int first = mtm ? (three ? 9 : 6) : (three ? 3 : 2);
    s0 = verilog_class(word(first), el);
    s1 = verilog_class(word(first + 1), el);
  } else if (p && p->switch_gate) {
    int out = sim_get_el_out_net_num(el);
    // Without net_supp_array the net type counts as 0. The strength of a switch depends on the net
    // it drives, not on its parameter words.
    int net_type = net_supp_array ? net_supp_array[out].net_type : 0;
    e.strength = (net_type >= SIM_NET_SMALL && net_type <= SIM_NET_LARGE) ? 1 : 0;
    set_smallest(e, three);
    return;
  }
  // A type that matched no branch above keeps both classes at 0 and so gets code 0.
  e.strength = static_cast<uint8_t>(s0 + 3 * s1);
  set_smallest(e, three);
}

}  // namespace

void sim_apply_element_params(int el, const int32_t* words, int count, sim_param_state& st) {
  // An element without parameter words is normal: it keeps its current fields and causes no
  // warning.
  if (count == 0) return;
  const kyp_prim_rec& c = counts_of(el_array[el].type);
  // A VHDL record has one valid length; a Verilog record may hold single values or triples.
  bool expected = st.vhdl ? count == c.vhdl_words : (count == c.verilog_words || count == c.verilog_mtm_words);
  if (!expected || count > 31) {
    if (!st.wrong_count_seen)
      sim_load_err(2, 21512,
                   "Element %s record size is incorrect in ckt file\n (%d parameters expected, %d present). In "
                   "the future, please recompile.",
                   sim_get_el_name(el), st.vhdl ? c.vhdl_words : c.verilog_mtm_words, count);
    st.wrong_count_seen = true;
    return;
  }
  if (st.vhdl) apply_vhdl(el, words, count, st);
  else apply_verilog(el, words, count, c);
}
