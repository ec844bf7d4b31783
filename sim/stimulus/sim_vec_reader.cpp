// The text vector file reader (see sim_vec_reader.h).
#include "sim/stimulus/sim_vec_reader.h"

#include <cctype>
#include <cmath>
#include <cstring>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_util.h"
#include "sim/kernel/sim_scan_descr.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/sim_command_output.h"
#include "sim/sim_control_links.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_vec.h"
#include "sim/stimulus/sim_breakpnt.h"
#include "sim/stimulus/sim_bvc_input.h"
#include "sim/stimulus/sim_run.h"
#include "sim/stimulus/sim_scan_in.h"
#include "sim/stimulus/sim_serial_scan.h"
#include "sim/stimulus/sim_stimulus_settings.h"
#include "sim/stimulus/sim_timepl.h"
#include "sim/stimulus/sim_vcd_input.h"
#include "sim/stimulus/sim_vec_source.h"
#include "sim/stimulus/sim_vector_table.h"
#include "sim/testmode/sim_iddq.h"

// Holds the line read ahead, whose fields are offsets into text. The dump reader takes its tokens
// from the same text.
sim_vector_buffer vector_buffer;
int no_more_stimulus_flag = 0;
int same_stimulus_flag = 0;
int sim_reading_vector_cmd_block = 0;
// This flag and the next limit a warning that could come up on every vector line to a single
// printing.
int sim_extra_states_warned = 0;
int sim_scan_ignored_warned = 0;

namespace {

// Digits beyond this count are not read as part of the time and are reported as a missing
// delimiter.
constexpr size_t kMaxTimeDigits = 51;
constexpr size_t kMaxSWord = 48;

bool blank(char c) { return c == ' ' || c == '\t'; }
const char* src() { return vector_file_name != nullptr ? vector_file_name : ""; }

// The state of a letter of the vector format (23 letters), -1 when none.
int letter_state(char ch) {
  // The position in logic_state_chr is itself the state value, so the order of that table must
  // match the LS_ codes.
  const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  for (int i = 0; i < LOGIC_STATE_COUNT; ++i)
    if (logic_state_chr[i] == c) return i;
  return -1;
}

// The first "S"-word of a line (upper case S preferred), upper-cased, cut
// at 48 characters; empty when none.
std::string first_s_word(const std::string& line) {
  // Only the word at the first S counts. An upper case S wins even when a lower case one stands
  // earlier, so a state s before SCAN_IN does not hide the keyword.
  size_t at = line.find('S');
  if (at == std::string::npos) at = line.find('s');
  if (at == std::string::npos) return {};
  std::string w;
  for (size_t i = at; i < line.size() && w.size() < kMaxSWord; ++i) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    if (!std::isalpha(c) && c != '_') break;
    w.push_back(static_cast<char>(std::toupper(c)));
  }
  return w;
}

// Fills `count` columns starting at *col with one value.
void fill(sim_vec* vec, int* col, int count, int value) {
  // The width check lets callers ask for more columns than are left; the surplus is dropped.
  for (int i = 0; i < count && *col < vec->width; ++i) vec->values[(*col)++] = static_cast<uint8_t>(value);
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A hex (bits 4) or octal (bits 3) bus field starting at text[*pos].
void parse_radix_bus(sim_vec* vec, int* col, int width, int bits, const char* text, size_t* pos, const char* source,
                     int line_num, int* rejected) {
  // Counts bus members, not characters; a digit takes off as many as it covers.
  int remaining = width;
  bool first = true;
  const bool hex = bits == 4;
  while (remaining > 0 && text[*pos] != '\0') {
    const char ch = text[(*pos)++];
    if (blank(ch)) continue;
    // The first digit covers the odd bits: a hex bus of 10 members takes 2 from the first
    // character and 4 from each of the next two.
    const int lead = width % bits == 0 ? bits : width % bits;
    const int n = first ? lead : bits;
    int d = hex_value(ch);
    if (!hex && d > 7) d = -1;
    // X, Z and S stand for all bits of their digit at once; S leaves them without a value.
    int all = -1;
    if (ch == 'X' || ch == 'x') all = LS_AX;
    else if (ch == 'Z' || ch == 'z') all = LS_FX;
    else if (ch == 'S' || ch == 's') all = LOGIC_STATE_NONE;
    if (d < 0 && all < 0) {
      int number;
      if (hex) number = n == 1 ? 21808 : n == 2 ? 21813 : n == 3 ? 21822 : 21824;
      else number = n == 1 ? 21827 : n == 2 ? 21832 : 21834;
      sim_xpt_err(2, number, hex ? "Invalid hex character '%c' found in %s at line %d (ignored)."
                                 : "Invalid octal character '%c' found in %s at line %d (ignored).",
                  ch, source, line_num);
      ++*rejected;
      // first stays true after a rejected character, so the next valid one still takes the short
      // leading place.
      continue;
    }
    if (all >= 0) {
      fill(vec, col, n, all);
    } else {
      // This can happen only to a short leading digit. With two bits, hex 5 is reported and cut to
      // 1.
      if (n < bits && d >= (1 << n)) {
        int number;
        // The message number names both the number of bits available and the value that remains:
        // hex 5 in two bits gives 21809 + 1 = 21810.
        if (hex) number = n == 1 ? 21806 + (d & 1) : n == 2 ? 21809 + (d & 3) : 21814 + (d - 8);
        else number = n == 1 ? 21825 + (d & 1) : 21828 + (d - 4);
        sim_xpt_err(2, number, hex ? "Hex character '%c' found in %s at line %d too large.\nMost significant digits ignored."
                                   : "Octal character '%c' found in %s at line %d too large.\nMost significant digits ignored.",
                    ch, source, line_num);
        d &= (1 << n) - 1;
      }
      // The highest bit goes to the leftmost column, so hex 5 in four bits fills 0, 1, 0, 1; the
      // bit itself is stored as the state.
      for (int b = n - 1; b >= 0; --b) fill(vec, col, 1, (d >> b) & 1);
    }
    remaining -= n;
    first = false;
  }
  *col += 0;
  // Members not reached keep "no value"; skip their columns.
  if (remaining > 0) *col += remaining;
}

// One column of a net or binary member: returns 1 when the column was
// consumed, 0 when the character was skipped.
int net_column(sim_vec* vec, int* col, const sim_net* net, char ch, int number, const char* source, int line_num) {
  // Tested before the state letters, so S means "no value" here even if the state table should
  // hold that letter.
  if (ch == 'S' || ch == 's') {
    fill(vec, col, 1, LOGIC_STATE_NONE);
    return 1;
  }
  const int v = letter_state(ch);
  if (v >= 0) {
    fill(vec, col, 1, v);
    return 1;
  }
  // A column without a net has nothing to drive or compare, so a strange character is taken
  // silently and the columns stay aligned.
  if (net == nullptr) {
    fill(vec, col, 1, LOGIC_STATE_NONE);
    return 1;
  }
  sim_xpt_err(2, number, "Invalid logic state '%c' found in %s at line %d (ignored).", ch, source, line_num);
  // The column stays open, and the caller tries the next character for the same one.
  return 0;
}

// Translates tester state letters, with the same result convention as net_column. S and N differ
// here: S gives LS_U and N gives no value.
int tester_column(sim_vec* vec, int* col, const sim_net* net, char ch, const char* source, int line_num) {
  int v;
  switch (std::toupper(static_cast<unsigned char>(ch))) {
    case '0': v = LS_A0; break;
    case '1': v = LS_A1; break;
    case 'X': v = LS_AX; break;
    case 'N': v = LOGIC_STATE_NONE; break;
    case 'Z': v = LS_FX; break;
    // With atpg_flag set, the tester's output letters L, H and F all become a floating unknown
    // instead of passive levels.
    case 'L': v = atpg_flag ? LS_FX : LS_P0; break;
    case 'H': v = atpg_flag ? LS_FX : LS_P1; break;
    case 'F': v = atpg_flag ? LS_FX : LS_PX; break;
    case 'S': v = LS_U; break;
    default:
      if (net == nullptr) {
        v = LOGIC_STATE_NONE;
        break;
      }
      sim_xpt_err(2, 21853, "Invalid JEDEC/BIDIR state '%c' found in %s at line %d (ignored).", ch, source, line_num);
      return 0;
  }
  fill(vec, col, 1, v);
  return 1;
}

// Due time of a line time (base added); -1 without a time.
double due_time(double t) { return t < 0 ? -1 : t + base_time_of_vector_file; }

double next_boundary() {
  const double period = sim_timepl_ptr != nullptr ? sim_timepl_ptr->period : 1;
  // Strictly later than now: with period 100, 250 gives 300 and 300 gives 400.
  return wheel_timestep - std::fmod(wheel_timestep, period) + period;
}

// A serial shift vector (already in in_vec): applied through the timeplate,
// the next input taken at the next period boundary.
void apply_serial_shift() {
  // The old input breakpoint goes before the new one is set below; if the time overflows, none is
  // left and the stop flag ends the run.
  sim_delete_breakpnt(sim_locate_breakpnt(0, SIM_BREAK_INPUT));
  sim_load_vector_into_timepl();
  sim_assign_timepl();
  const double t = next_boundary();
  if (t > SIM_MAX_TIME) {
    sim_stop_flag = SIM_STOP_TIME_OVERFLOW;
    return;
  }
  sim_add_user_breakpnt(0, 0, t, 0, SIM_BREAK_INPUT);
}

// Runs the command block of the current line; then the vector line is the
// block line's state field or the next line.
void run_command_block() {
  // The line after a block may open another block, so this repeats until a line without one is
  // reached.
  while (vector_buffer.cmd_block) {
    const bool has_state = vector_buffer.state != std::string::npos;
    // Kept as a copy, so that it does not depend on vector_buffer while the commands run.
    const std::string saved_state = has_state ? vector_buffer.text.substr(vector_buffer.state) : std::string();
    FILE* saved_stdin = sim_stdin;
    // Commands that read further lines, such as a timeplate definition, take them from sim_stdin
    // and so get them from inside the block.
    sim_stdin = vector_file;
    sim_reading_vector_cmd_block = 1;
    std::string line;
    while (vector_file != nullptr && sim_read_vec_line(line, vector_file, &vector_file_line_num) == 1) {
      size_t i = 0;
      while (i < line.size() && blank(line[i])) ++i;
      if (line.compare(i, 2, "$}") == 0) break;
      sim_control_links.execute_command(line.c_str());
      // A command may have closed the vector file, and there is then nothing more to read.
      if (vector_file == nullptr) break;
    }
    sim_reading_vector_cmd_block = 0;
    sim_stdin = saved_stdin;
    if (has_state) {
      vector_buffer.text = saved_state;
      // The text is now just the state field, so its offset is 0; the time of the block line has
      // already been used to get here.
      vector_buffer.time = -1;
      vector_buffer.cmd_block = 0;
      vector_buffer.timepl_name = std::string::npos;
      vector_buffer.state = 0;
      return;
    }
    if (sim_get_vec_file_line() != 1) {
      no_more_stimulus_flag = 1;
      vector_buffer.text.clear();
      vector_buffer.state = std::string::npos;
      vector_buffer.cmd_block = 0;
      return;
    }
    // The offsets refer to the previous text until the new line has been parsed.
    sim_parse_vec_line_prefix(vector_buffer);
  }
}

}  // namespace

// The longest line (joined lines included) a vector or memory file may
// hold: far above the widest vector, far below what exhausts memory.
constexpr size_t kMaxVecLine = size_t{64} << 20;

// Returns 1 with a line and -1 at the end, for a null stream or after an unusable character.
// *line_num counts physical lines, so messages about a joined line give the number of its last
// part.
int sim_read_vec_line(std::string& line, FILE* stream, int* line_num, int join) {
  line.clear();
  if (stream == nullptr) return -1;
  bool any = false;
  for (;;) {
    const int c = getc_unlocked(stream);
    if (c == EOF) {
      // A last line without a newline is still delivered; only an end with nothing read before it
      // counts as the end of the file.
      if (!any) return -1;
      ++*line_num;
      return 1;
    }
    any = true;
    if (c > 127) {
      // The current line has not been counted yet, hence the + 1.
      sim_xpt_err(2, 21856, "Unexpected non-ascii character (0x%x) in vec or mem file line %d (remainder of file ignored).",
                  c, *line_num + 1);
      return -1;
    }
    if (c == '\n') {
      ++*line_num;
      // The backslash is removed and reading goes on into the same string, which makes the length
      // limit hold for the joined line.
      if (join && !line.empty() && line.back() == '\\') {
        line.pop_back();
        continue;
      }
      return 1;
    }
    if (line.size() >= kMaxVecLine) {
      sim_xpt_err(2, 21857, "Vec or mem file line %d is longer than %zu characters (remainder of file ignored).",
                  *line_num + 1, kMaxVecLine);
      // Cleared so that the caller cannot take the partial line for a vector.
      line.clear();
      return -1;
    }
    // Tabs become blanks here, so later tests for an empty line need to look for blanks only.
    line.push_back(c == '\t' ? ' ' : static_cast<char>(c));
  }
}

void sim_strip_vec_comment(std::string& line) {
  // An exclamation mark starts a comment wherever it stands, even inside a word.
  const size_t bang = line.find('!');
  if (bang != std::string::npos) line.erase(bang);
  size_t word_start = 0;
  bool backslash = false;
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    if (blank(line[i])) {
      word_start = i + 1;
      backslash = false;
      continue;
    }
    // Once a word contains a backslash, "--" and "//" belong to it up to the next blank: "\a//b 1
    // // note" keeps the name and loses the note.
    if (line[i] == '\\') backslash = true;
    if (!backslash && ((line[i] == '-' && line[i + 1] == '-') || (line[i] == '/' && line[i + 1] == '/'))) {
      line.erase(i);
      return;
    }
  }
  (void)word_start;
}

// Delivers the next line with content, going on to the next vector source when one ends; -1 when
// there is none left. Blank lines and strobe lines are used up here and never reach the callers.
int sim_get_vec_file_line() {
  for (;;) {
    if (vector_file != nullptr &&
        sim_read_vec_line(vector_buffer.text, vector_file, &vector_file_line_num, vcd_file_flag ? 0 : 1) == 1) {
      // Dump identifier codes may contain characters such as "!" or a backslash, so dump lines are
      // neither stripped nor joined.
      if (!vcd_file_flag) sim_strip_vec_comment(vector_buffer.text);
      if (vector_buffer.text.find_first_not_of(' ') == std::string::npos) continue;
      // The source is announced with its first useful line, so an empty file is not mentioned.
      if (vec_source_opened_flag) {
        sim_print_log("\nGetting vectors from file '%s'.\n\n", vec_source_element.c_str());
        vec_source_opened_flag = 0;
      }
      if (!vcd_file_flag && first_s_word(vector_buffer.text) == "STROBE_IDDQ") {
        // The strobe applies to the current vector count, and the line itself is no vector.
        sim_iddq_strobe_request_vector = iddq_struct.requested_vector = vector_count;
        continue;
      }
      return 1;
    }
    if (!sim_advance_vec_source()) return -1;
  }
}

// Splits a line into "@time", then "$name" or "${", then the states. For "@100 $tp1 01X" the time
// is 100, the name starts at 6 with length 3 and the states at 10. The offsets hold only until
// text changes.
void sim_parse_vec_line_prefix(sim_vector_buffer& b) {
  std::string& t = b.text;
  b.time = -1;
  b.cmd_block = 0;
  b.timepl_name = std::string::npos;
  b.timepl_name_len = 0;
  b.state = std::string::npos;
  size_t i = 0;
  auto skip = [&] {
    while (i < t.size() && blank(t[i])) ++i;
  };
  skip();
  if (i < t.size() && t[i] == '@') {
    ++i;
    skip();
    const size_t d0 = i;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])) && i - d0 < kMaxTimeDigits) ++i;
    // An "@" without digits counts as time 0, which differs from a line without any time (-1).
    b.time = i > d0 ? std::strtod(t.substr(d0, i - d0).c_str(), nullptr) : 0;
    if (i < t.size() && !blank(t[i]))
      sim_xpt_err(2, 21803, "Time or address field delimiter not found in vector file %s at line %d.", src(),
                  vector_file_line_num);
    skip();
  }
  if (i < t.size() && t[i] == '$') {
    if (i + 1 < t.size() && t[i + 1] == '{') {
      b.cmd_block = 1;
      i += 2;
    } else if (i + 1 < t.size() && std::isalpha(static_cast<unsigned char>(t[i + 1]))) {
      // The offset points behind the "$", so the name can be passed to the timeplate command as it
      // is.
      b.timepl_name = i + 1;
      i += 1;
      while (i < t.size() && !blank(t[i])) ++i;
      b.timepl_name_len = i - b.timepl_name;
    } else {
      sim_xpt_err(2, 21807, "Expected timeplate name or '{' after $: \n%s", t.c_str());
    }
    skip();
  }
  // If nothing follows the prefix, state stays npos, which sim_get_vector_field takes as "no
  // vector on this line".
  if (i < t.size()) b.state = i;
}

// Walks the entries of the vector and the text side by side and returns the number of columns
// passed. Text that ends early is no error: the columns not reached keep what the caller put
// there.
int sim_parse_vec_states(sim_vec* vec, const char* text, const char* source, int line_num, int* rejected) {
  int skipped = 0;
  if (rejected == nullptr) rejected = &skipped;
  *rejected = 0;
  if (vec == nullptr || vec->values == nullptr || text == nullptr) return 0;
  size_t pos = 0;
  int col = 0;
  const sim_vec_entry* e = vec->first;
  auto next_char = [&]() -> int {
    while (text[pos] != '\0' && blank(text[pos])) ++pos;
    return text[pos];
  };
  for (; e != nullptr && col < vec->width; e = e->next) {
    if (e->kind == SIM_VEC_NET) {
      for (;;) {
        // Blanks between states are skipped, so the grouping of characters in the file has no
        // effect on the columns.
        const int ch = next_char();
        if (ch == '\0') return col;
        ++pos;
        if (net_column(vec, &col, e->net, static_cast<char>(ch), 21805, source, line_num)) break;
        ++*rejected;
      }
      continue;
    }
    const sim_bus* bus = e->bus;
    // A bus is not begun without text, so its columns are not counted as passed.
    if (next_char() == '\0') return col;
    switch (bus->format) {
      case SIM_BUS_HEX:
      case SIM_BUS_OCTAL:
        parse_radix_bus(vec, &col, bus->members, bus->format == SIM_BUS_HEX ? 4 : 3, text, &pos, source, line_num,
                        rejected);
        break;
      case SIM_BUS_DECIMAL:
        sim_xpt_err(4, 21836, "Decimal bus not allowed in this vector");
        return col;
      default:
        for (const sim_bus_member* m = bus->first; m != nullptr; m = m->next) {
          for (;;) {
            const int ch = next_char();
            if (ch == '\0') return col;
            ++pos;
            // Binary and tester buses take one character per member, but the same letter can mean
            // different states in the two formats.
            const int done = bus->format == SIM_BUS_BINARY
                                 ? net_column(vec, &col, m->net, static_cast<char>(ch), 21835, source, line_num)
                                 : tester_column(vec, &col, m->net, static_cast<char>(ch), source, line_num);
            if (done) break;
            ++*rejected;
          }
        }
        break;
    }
  }
  if (next_char() != '\0' && !sim_extra_states_warned) {
    sim_extra_states_warned = 1;
    sim_xpt_err(2, 21838, "Extra states found in %s at line %d (ignored).\nFurther extra states warnings will not be printed.",
                source, line_num);
  }
  return col;
}

// Returns 1 for a SCAN_IN line, even one that is ignored, and sets *scan only when its states were
// accepted. The states go into the scan-in list that sim_apply_scan_in_line works with afterwards.
int sim_parse_scan_in_line(int* scan) {
  *scan = 0;
  std::string& line = vector_buffer.text;
  if (first_s_word(line) != "SCAN_IN") return 0;
  const bool set_up = pscan_struct.partial_scan || pscan_struct.full_scan;
  if (!set_up && !sim_scan_ignored_warned) {
    sim_scan_ignored_warned = 1;
    sim_xpt_err(2, 21840,
                "Scan data found in %s will be ignored because the scan\ncommand-line option was not selected, or the "
                "scan options file contained errors.",
                src());
  }
  // The same search order as in first_s_word, so this is the start of the word that was just
  // recognised; 7 below is its length.
  size_t at = line.find('S');
  if (at == std::string::npos) at = line.find('s');
  const size_t keyword = at;
  size_t pos = at + 7;
  auto skip_blanks = [&] {
    while (pos < line.size() && blank(line[pos])) ++pos;
  };
  auto at_char = [&]() -> char { return pos < line.size() ? line[pos] : '\0'; };
  skip_blanks();
  const char first = at_char();
  if (first != '0' && first != '1' && first != 'X' && first != 'x') {
    if (set_up) sim_xpt_err(2, 21841, "Missing SCAN_IN states in %s at line %d (scan line ignored).", src(), vector_file_line_num);
    return 1;
  }
  // The list must exist before its length is taken and its values are filled in.
  if (set_up) sim_allocate_ps_stimulus_list();
  pin_cond* list = set_up ? pscan_struct.scan_in_list : nullptr;
  // Without a scan set-up the cells are still counted and the states still read, so a malformed
  // line gets its message although it will be ignored.
  const int cells = set_up ? sim_count_pin_cond_list_length(list) : sim_count_num_descr_list_length(sim_scan_cell_list());
  // Scan-in values.
  pin_cond* p = list;
  for (int i = 0; i < cells; ++i) {
    skip_blanks();
    const char c = at_char();
    int v;
    if (c == '0') v = 0;
    else if (c == '1') v = 1;
    else if (c == 'X' || c == 'x') v = 2;
    else if (c == '\0') {
      if (set_up) sim_xpt_err(2, 21842, "Missing SCAN_IN states in %s at line %d (scan line ignored).", src(), vector_file_line_num);
      else sim_xpt_err(2, 21843, "Unexpected SCAN_IN state found in %s at line %d (scan line ignored).", src(), vector_file_line_num);
      return 1;
    } else {
      sim_xpt_err(2, 21843, "Unexpected SCAN_IN state found in %s at line %d (scan line ignored).", src(), vector_file_line_num);
      return 1;
    }
    ++pos;
    if (p != nullptr) {
      p->value = v;
      p = p->next;
    }
  }
  auto scan_out_char = [](char c) {
    return c == '0' || c == '1' || c == 'X' || c == 'x' || c == 'S' || c == 's';
  };
  skip_blanks();
  // A second group of states is optional; once begun, it must cover every cell like the first.
  if (scan_out_char(at_char())) {
    p = list;
    for (int i = 0; i < cells; ++i) {
      skip_blanks();
      const char c = at_char();
      int v;
      if (c == '0') v = 0;
      else if (c == '1') v = 1;
      else if (c == 'X' || c == 'x') v = 2;
      else if (c == 'S' || c == 's') v = 5;
      else if (c == '\0') {
        if (set_up) sim_xpt_err(2, 21854, "Missing SCAN_IN states in %s at line %d (scan line ignored).", src(), vector_file_line_num);
        else sim_xpt_err(2, 21855, "Unexpected SCAN_IN state found in %s at line %d (scan line ignored).", src(), vector_file_line_num);
        return 1;
      } else {
        sim_xpt_err(2, 21855, "Unexpected SCAN_IN state found in %s at line %d (scan line ignored).", src(), vector_file_line_num);
        return 1;
      }
      ++pos;
      if (p != nullptr) {
        p->pin = static_cast<int16_t>(v);
        p = p->next;
      }
    }
    skip_blanks();
    // A third group makes the whole line invalid, since its states belong to no cell.
    if (scan_out_char(at_char())) {
      if (set_up) sim_xpt_err(2, 21844, "Extra SCAN_IN states found in %s at line %d (scan line ignored).", src(), vector_file_line_num);
      return 1;
    }
  }
  if (!set_up) return 1;
  *scan = 1;
  // Keyword and scan states are blanked in place, so offsets into the line stay right and any text
  // behind them remains.
  for (size_t i = keyword; i < pos && i < line.size(); ++i) line[i] = ' ';
  return 1;
}

// Fills vec from the current line: 1 when there is something to apply, 0 otherwise. With a null
// vec it merely tells whether the field holds state-like characters.
int sim_get_vector_field(sim_vec* vec, int* scan) {
  *scan = 0;
  for (;;) {
    if (vector_buffer.state == std::string::npos) return 0;
    const char* field = vector_buffer.text.c_str() + vector_buffer.state;
    // A quick test that spares lines without an S the search for a scan keyword.
    if (std::strpbrk(field, "Ss") != nullptr) {
      if (vec == nullptr) return 0;
      if (sim_parse_scan_in_line(scan)) {
        if (*scan) {
          sim_note_vector_line(1);
          return 1;
        }
        // An ignored SCAN_IN line: the next line takes its place now.
        if (sim_get_vec_file_line() != 1) return atpg_flag ? 0 : 1;
        sim_parse_vec_line_prefix(vector_buffer);
        const double t = due_time(vector_buffer.time);
        // The replacement line is applied at the current time, so a different time written on it
        // cannot be honoured and is reported as skipped.
        if (t >= 0 && t != wheel_timestep)
          sim_xpt_err(3, 21804, "Invalid time in vector file %s at line %d.\nTime %6.0f is skipped.", src(),
                      vector_file_line_num, t);
        continue;
      }
    }
    if (vec == nullptr) {
      for (const char* p = field; *p; ++p)
        if (std::isdigit(static_cast<unsigned char>(*p)) || (*p >= 'A' && *p <= 'F') || convl(*p) >= 0) return 1;
      return 0;
    }
    // Columns that the text does not reach must read as "no value" and not as leftovers of the
    // previous vector.
    std::memset(vec->values, LOGIC_STATE_NONE, static_cast<size_t>(vec->width));
    int rejected = 0;
    const int filled = sim_parse_vec_states(vec, field, src(), vector_file_line_num, &rejected);
    // A line counts as good only if it filled columns and no character in it was rejected.
    sim_note_vector_line(filled > 0 && rejected == 0 ? 1 : 0);
    return filled > 0 ? 1 : 0;
  }
}

// Applies the line already waiting in vector_buffer, then reads the next one ahead to learn when
// it is due and sets the input breakpoint for that time. Table, bvc and dump input have their own
// readers and leave early.
void sim_get_next_vector() {
  if (sim_vector_table_active) {
    sim_vector_table_next();
    return;
  }
  if (slave_fault_sim_flag) sim_control_links.send_status_msg(vector_count);
  same_stimulus_flag = 0;
  if (bvc_file_flag) {
    sim_read_bvc_vector();
    return;
  }
  if (vcd_file_flag) {
    sim_read_vcd_vector();
    return;
  }
  // The block runs first because its commands may change the settings for this vector and because
  // it can replace the waiting line.
  if (!no_more_stimulus_flag) run_command_block();
  if (!no_more_stimulus_flag && vector_buffer.timepl_name != std::string::npos) {
    std::string name = vector_buffer.text.substr(vector_buffer.timepl_name, vector_buffer.timepl_name_len);
    // Cleared before the switch, so the name is not applied again while the same line waits for
    // serial shifts to finish.
    vector_buffer.timepl_name = std::string::npos;
    use_timeplate_cmd(name.data());
  }
  last_stim_vector_count = vector_count;
  // Remaining shift vectors go ahead of the waiting line, which is left untouched in
  // vector_buffer.
  if (sim_serialize.on && sim_get_next_serial_vec()) {
    apply_serial_shift();
    return;
  }
  if (!no_more_stimulus_flag) {
    int scan = 0;
    if (sim_get_vector_field(in_vec, &scan) == 1) {
      if (!scan) {
        // The states must be in the timeplate channels before the timeplate is assigned.
        sim_load_vector_into_timepl();
        sim_assign_timepl();
      } else if (sim_apply_scan_in_line()) {
        // The first shift vector: the line after the SCAN_IN line waits
        // until the shift vectors are done.
        if (sim_get_vec_file_line() != 1 || (vector_limit_selected && vector_count >= vector_limit))
          no_more_stimulus_flag = 1;
        else
          sim_parse_vec_line_prefix(vector_buffer);
        apply_serial_shift();
        return;
      }
    }
  }
  sim_delete_breakpnt(sim_locate_breakpnt(0, SIM_BREAK_INPUT));
  if (no_more_stimulus_flag || sim_get_vec_file_line() != 1 ||
      (vector_limit_selected && vector_count >= vector_limit)) {
    // No new breakpoint is set, so input ends with the vector just applied.
    no_more_stimulus_flag = 1;
    sim_check_vector_lines();
    return;
  }
  sim_parse_vec_line_prefix(vector_buffer);
  double t;
  if (vector_buffer.time < 0) {
    // A line without a time comes at the next period boundary.
    t = next_boundary();
  } else {
    t = due_time(vector_buffer.time);
    // An earlier time is refused, but an equal one is accepted with a warning and its vector
    // follows at the same time.
    if (t < wheel_timestep) {
      sim_xpt_err(3, 21801, "Invalid time in vector file %s at line %d.\nTime %6.0f is less than current time %6.0f.",
                  src(), vector_file_line_num, t, wheel_timestep);
      sim_refuse_vector_time();
      return;
    }
    if (t == wheel_timestep)
      sim_xpt_err(2, 21802,
                  "Duplicate times in vector file %s at line %d.\nTime %6.0f is specified more than once. Input data is "
                  "simulated successively.",
                  src(), vector_file_line_num, t);
    // Tested before the breakpoint is set, so a refused time leaves no input event behind.
    if (sim_input_time_too_far(t)) {
      sim_refuse_vector_file_time(21801, src(), t);
      return;
    }
  }
  if (t > SIM_MAX_TIME) {
    sim_stop_flag = SIM_STOP_TIME_OVERFLOW;
    return;
  }
  sim_add_user_breakpnt(0, 0, t, 0, SIM_BREAK_INPUT);
}
