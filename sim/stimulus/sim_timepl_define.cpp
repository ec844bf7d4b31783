// The timeplate definition language, display, legend and command
// registration (see sim_timepl_define.h).
#include "sim/stimulus/sim_timepl_define.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_symtab.h"
#include "lib/xpt/xpt_filebuf.h"
#include "lib/xpt/xpt_util.h"
#include "lib/xpt/xpt_zolt.h"
#include "sim/kernel/sim_cmd_args.h"
#include "sim/kernel/sim_cmd_table.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/kernel/sim_wild_iter.h"
#include "sim/sim_command_output.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_vec.h"
#include "sim/stimulus/sim_run.h"
#include "sim/stimulus/sim_stimulus_settings.h"
#include "sim/stimulus/sim_timepl.h"

namespace {

// Reads timeplate definitions, stores them as symbols and prints them back. timeplate_cmd sets up
// a Reader on the command argument and sim_stdin, then read_header takes the name and period, and
// read_body passes statements to read_channel, which builds one template track and has
// timepl_add_track copy it to the named nets. sim_check_timepl must accept the result before it is
// installed; until then timeplate_cmd owns it and frees it on failure. The `skip` flag tells
// timeplate_cmd whether unread tokens remain up to the closing 'end'.
constexpr int kSkipLimit = 100001;

// The token source of one definition: the argument text, then lines of
// sim_stdin (comments removed, blank lines skipped).
struct Reader {
  xpt_file_buf buf;
  // Points into buf.line once reading has started, so it must be reset whenever a new line is
  // read.
  const char* cursor = "";
  std::string name;  // the timeplate name for messages

  // The next token; at the end of the current line a new line is read. 0
  // after reporting `eof` (end of input) or `missing` (no token on the new
  // line); a message number 0 reports nothing.
  int next(std::string& tok, int eof, const char* eof_text, int missing, const char* missing_text) {
    if (get_token(&cursor, tok, 0)) return 1;
    if (buf.fp == nullptr || xpt_get_zolt_nocom_line(&buf) != 1) {
      // The name is passed to every message. Texts without a %s simply ignore the extra argument.
      if (eof) sim_xpt_err(3, eof, eof_text, name.c_str());
      return 0;
    }
    cursor = buf.line;
    if (get_token(&cursor, tok, 0)) return 1;
    if (missing) sim_xpt_err(3, missing, missing_text, name.c_str());
    return 0;
  }
  // Raw characters up to ":=" (lines joined by a blank); 0 at end of input.
  int raw_to_assign(std::string& text) {
    for (;;) {
      // Both characters must be on one line. A ':' at the end of a line with '=' on the next is
      // not recognised.
      const char* hit = std::strstr(cursor, ":=");
      if (hit != nullptr) {
        text.append(cursor, static_cast<size_t>(hit - cursor));
        cursor = hit + 2;
        return 1;
      }
      text.append(cursor);
      // The blank keeps the last name of one line from running into the first name of the next.
      text.push_back(' ');
      if (buf.fp == nullptr || xpt_get_zolt_nocom_line(&buf) != 1) return 0;
      cursor = buf.line;
    }
  }
  const char* line() const { return buf.line != nullptr ? buf.line : ""; }
};

// Consumes the rest of a bad definition so that its lines are not left on the input to be taken as
// commands. Message numbers of 0 keep the reads silent, and the token limit bounds the loop if no
// 'end' turns up.
void skip_to_end(Reader& r) {
  sim_xpt_err(3, 22562, "Skipping timeplate %s tokens until 'end'.", r.name.c_str());
  std::string tok;
  for (int n = 0; n < kSkipLimit; ++n) {
    if (!r.next(tok, 0, "", 0, "")) return;
    if (xpt_strcaseeq(tok.c_str(), "END")) return;
  }
}

// A time with its unit, rounded half up to whole time units; 0 on failure
// (reported). Huge values stay finite: the caller range-checks them.
int read_time(Reader& r, std::string& tok, double* out) {
  if (!std::isdigit(static_cast<unsigned char>(tok[0]))) {
    sim_xpt_err(3, 22565, "Invalid zolt time %s.", tok.c_str());
    return 0;
  }
  size_t i = 0;
  double t = 0;
  // Only whole numbers are accepted. In 1.5ns the digits stop at the point, and what follows is
  // not a known unit.
  while (i < tok.size() && std::isdigit(static_cast<unsigned char>(tok[i]))) {
    t = t * 10 + (tok[i] - '0');
    if (t > 1e30) t = 1e30;  // far beyond any valid time; keeps the value finite
    ++i;
  }
  // Both 10ns and 10 ns work: an empty remainder means that the unit is the next token.
  std::string unit = tok.substr(i);
  if (unit.empty() && !r.next(unit, 22566, "Unexpected EOF in zolt time unit field.", 22567, "Missing zolt time unit."))
    return 0;
  double factor;
  if (xpt_strcaseeq(unit.c_str(), "PS")) factor = 1;
  else if (xpt_strcaseeq(unit.c_str(), "NS")) factor = 1e3;
  else if (xpt_strcaseeq(unit.c_str(), "US")) factor = 1e6;
  else if (xpt_strcaseeq(unit.c_str(), "MS")) factor = 1e9;
  else {
    sim_xpt_err(3, 22568, "Invalid zolt time unit '%s'.", unit.c_str());
    return 0;
  }
  const double p = t * factor;
  const double prec = ps_precision;
  // Adds half a unit and cuts off the remainder. If ps_precision were 10 and its half 5, 1004 ps
  // would give (1009 - 9) / 10 = 100 units and 1005 ps would give 101. The result is in time
  // units, no longer in picoseconds.
  const double units = (p + half_ps_precision - std::fmod(p + half_ps_precision, prec)) / prec;
  // Only times written in PS are reported as rounded; with the other units rounding is silent.
  if (factor == 1 && std::fmod(p, prec) >= 0.5)
    sim_xpt_err(2, 22569, "Time unit %6.0fps rounded to %s.", p, sim_make_zolt_time_str(units));
  *out = units;
  return 1;
}

// The track type stays 0 here and in the copies until sim_classify_timepl_track sets it.
timepl_track* new_template(int direction) {
  auto* t = new timepl_track{};
  t->direction = direction;
  return t;
}
void free_track(timepl_track* t) {
  if (t == nullptr) return;
  for (timepl_edge* e = t->edges; e != nullptr;) {
    timepl_edge* n = e->next;
    delete e;
    e = n;
  }
  delete t;
}

// The signal text of a channel statement with quotes and commas resolved.
int read_channel_names(Reader& r, const std::string& first, std::string* names) {
  std::string raw;
  // A statement with nothing before the assignment leaves raw empty and is rejected by the blank
  // test at the end.
  if (first[0] == ':') {
    // ":=" was split into two tokens: the "=" follows.
    std::string eq;
    get_token(&r.cursor, eq, 0);
  } else {
    raw = first + " ";
    if (!r.raw_to_assign(raw)) {
      sim_xpt_err(3, 22524, "Unexpected EOF in timeplate %s.", r.name.c_str());
      return 0;
    }
  }
  bool quoted = false;
  const size_t first_len = first[0] == ':' ? 0 : first.size();
  for (size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (!quoted) {
      if (c == ',') continue;
      if (c == '"') {
        quoted = true;
        names->push_back(' ');
        continue;
      }
      names->push_back(c);
      continue;
    }
    if (c == ' ' || c == '\t') {
      // The message number tells whether the blank was found inside the first token or in the text
      // after it.
      sim_xpt_err(3, i < first_len ? 22582 : 22583, "Spaces not allowed in quoted signal name in timeplate %s.",
                  r.name.c_str());
      return 0;
    }
    if (c == '"') {
      quoted = false;
      names->push_back(' ');
      continue;
    }
    names->push_back(c);
  }
  if (names->find_first_not_of(' ') == std::string::npos) {
    sim_xpt_err(3, 22529, "Invalid timeplate channel names in timeplate %s.", r.name.c_str());
    return 0;
  }
  return 1;
}

// Parses one statement of the form: names := direction [ time:state, ... ]; and adds the track to
// each named net. On failure some nets may already have their track, so the caller has to discard
// the whole timeplate.
int read_channel(Reader& r, timepl* t, const std::string& first) {
  std::string names;
  if (!read_channel_names(r, first, &names)) return 0;
  std::string tok;
  if (!r.next(tok, 22530, "Unexpected EOF in timeplate %s.", 22531, "Missing channel direction in timeplate %s."))
    return 0;
  // The direction may be left out: if '[' comes first, the track is an input track.
  int direction = TIMEPL_INPUT;
  if (tok != "[") {
    direction = xpt_lookup_zolt_direction(tok.c_str());
    if (direction == 0) {
      sim_xpt_err(3, 22532, "Invalid channel direction %s in timeplate %s.\nTimeplate line: '%s'.", tok.c_str(),
                  r.name.c_str(), r.line());
      return 0;
    }
    if (!r.next(tok, 22533, "Unexpected EOF in timeplate %s.", 22534, "Missing channel data in timeplate %s."))
      return 0;
    if (tok != "[") {
      sim_xpt_err(3, 22535, "Missing '[' in timeplate %s.\nTimeplate line: '%s'.", r.name.c_str(), r.line());
      return 0;
    }
  }
  timepl_track* tmpl = new_template(direction);
  // Points at the link to fill next, so appending an edge does not need a walk through the list.
  timepl_edge** tail = &tmpl->edges;
  // Stays 0 until the closing ']' and ';' are seen. Errors leave the loop with break, not return,
  // so that the template is freed below.
  int ok = 0;
  for (;;) {
    double start = 0;
    if (!r.next(tok, 22563, "Unexpected EOF in zolt time field.", 22564, "Missing zolt time.")) break;
    if (!read_time(r, tok, &start)) {
      sim_xpt_err(3, 22536, "Invalid track time in timeplate %s.\nTimeplate line: '%s'.", r.name.c_str(), r.line());
      break;
    }
    if (!r.next(tok, 22537, "Unexpected EOF in timeplate %s.", 22538, "Missing ':' track data in timeplate %s.")) break;
    if (tok != ":") {
      sim_xpt_err(3, 22539, "Expecting ':' track data in timeplate %s.\nTimeplate line: '%s'.", r.name.c_str(),
                  r.line());
      break;
    }
    if (!r.next(tok, 22540, "Unexpected EOF in timeplate %s.", 22541, "Missing track state data in timeplate %s."))
      break;
    // Only the first character of the token selects the state.
    const int state = xpt_lookup_zolt_state(static_cast<unsigned char>(tok[0]));
    if (state == 0) {
      sim_xpt_err(3, 22542,
                  "Invalid track state '%c' in timeplate %s.\nThe command 'info zolt_states' will display the valid "
                  "track states.\nTimeplate line: '%s'.",
                  tok[0], r.name.c_str(), r.line());
      break;
    }
    if (!r.next(tok, 22543, "Unexpected EOF in timeplate %s.", 22544, "Missing track data in timeplate %s.")) break;
    int is_edge = 0;
    if (tok == "'") {
      if (!r.next(tok, 22545, "Unexpected EOF in timeplate %s.", 22546,
                  "Missing 'edge' or 'window' track data in timeplate %s."))
        break;
      const bool edge = xpt_strcaseeq(tok.c_str(), "EDGE");
      if (!edge && !xpt_strcaseeq(tok.c_str(), "WINDOW")) {
        sim_xpt_err(3, 22547, "Invalid 'edge' or 'window' track data in timeplate %s.\nTimeplate line: '%s'.",
                    r.name.c_str(), r.line());
        break;
      }
      // The qualifier matters for strobe states only. On X it is accepted without effect, and on
      // other states it draws a warning and the edge is stored as a plain window.
      if (xpt_zolt_state_is_strobe(state)) is_edge = edge ? 1 : 0;
      else if (state != ZS_X)
        sim_xpt_err(2, 22584, "An 'edge' or 'window' is not allowed for state %c in timeplate %s.\nTimeplate line: '%s'.",
                    xpt_get_zolt_state_ch(state), r.name.c_str(), r.line());
      if (!r.next(tok, 22548, "Unexpected EOF in timeplate %s.", 22549, "Missing track data in timeplate %s.")) break;
    }
    // The end time is a placeholder. It depends on the next edge or the period and is filled in by
    // sim_check_timepl_track_times.
    tail = timepl_append_edge(tmpl, tail, start, 0, state, is_edge);
    if (tok == ",") continue;
    if (tok == "]") {
      if (!r.next(tok, 22550, "Unexpected EOF in timeplate %s.", 22551, "Missing track data in timeplate %s.")) break;
      if (tok != ";") {
        sim_xpt_err(3, 22552, "Missing track data in timeplate %s.\nTimeplate line: '%s'.", r.name.c_str(), r.line());
        break;
      }
      ok = 1;
      break;
    }
    sim_xpt_err(3, 22553, "Missing track data in timeplate %s.\nTimeplate line: '%s'.", r.name.c_str(), r.line());
    break;
  }
  if (ok) {
    const char* p = names.c_str();
    // parse_exp moves p through the names and yields one symbol per call, which also lets an
    // expression stand for several nets. A bus is expanded to its members, and members without a
    // net are passed over.
    while (sim_symbol* s = parse_exp(&p, 0)) {
      if (s->kind == SIM_SYM_NET) {
        // Fails if the net already has a track of this direction, for example when a name is
        // repeated in the statement.
        if (!timepl_add_track(t, static_cast<int>(s->value.num), tmpl)) ok = 0;
      } else if (s->kind == SIM_SYM_BUS) {
        const auto* bus = static_cast<const sim_bus*>(s->value.ptr);
        for (const sim_bus_member* m = bus->first; m != nullptr; m = m->next)
          if (m->net != nullptr && !timepl_add_track(t, static_cast<int>(m->net - net_array), tmpl)) ok = 0;
      } else {
        sim_xpt_err(3, 22554, "Invalid symbol in timeplate %s. The name %s\nis not a net or a bus name.", r.name.c_str(),
                    s->name != nullptr ? s->name : "");
        ok = 0;
      }
      if (!ok) break;
    }
    // Reached after an early break as well, so an unfinished expansion does not leave its wildcard
    // state behind.
    sim_clear_wild_symbol(&sim_wild_a);
  }
  free_track(tmpl);
  return ok;
}

// The header; 0 after an error (skip: the rest of the definition must be
// skipped).
int read_header(Reader& r, double* period, bool* skip) {
  *skip = false;
  std::string tok;
  if (!r.next(tok, 22570, "Unexpected EOF in timeplate name.", 22571, "Missing timeplate name.")) return 0;
  // A quoted name arrives as three tokens: quote, name, quote.
  if (tok == "\"") {
    if (!r.next(tok, 22570, "Unexpected EOF in timeplate name.", 22571, "Missing timeplate name.")) return 0;
    std::string q;
    if (!r.next(q, 22570, "Unexpected EOF in timeplate name.", 22571, "Missing timeplate name.")) return 0;
    if (q != "\"") {
      sim_xpt_err(3, 22570, "Missing quote character in timeplate name.");
      return 0;
    }
  }
  r.name = tok;
  if (!std::isalpha(static_cast<unsigned char>(tok[0]))) {
    sim_xpt_err(3, 22572, "Invalid timeplate name '%s'. Must begin with an alphabetic char.", tok.c_str());
    return 0;
  }
  // Hints at a forgotten name. In "timeplate period 100ns" the name becomes "period", and the
  // keyword test below then fails on 100ns.
  if (xpt_strcaseeq(tok.c_str(), "PERIOD")) sim_xpt_err(2, 22573, "Unexpected timeplate name '%s'. Possible error.", tok.c_str());
  if (!r.next(tok, 22574, "Unexpected EOF in timeplate period.", 22575, "Missing timeplate 'period' keyword.")) return 0;
  // If the token found is 'end', the definition is already over, and skipping further would
  // swallow the commands after it.
  if (!xpt_strcaseeq(tok.c_str(), "PERIOD")) {
    sim_xpt_err(3, 22576, "Missing timeplate 'period' keyword. Found '%s'.", tok.c_str());
    *skip = !xpt_strcaseeq(tok.c_str(), "END");
    return 0;
  }
  if (!r.next(tok, 22563, "Unexpected EOF in zolt time field.", 22564, "Missing zolt time.") ||
      !read_time(r, tok, period)) {
    sim_xpt_err(3, 22577, "Invalid timeplate period.");
    *skip = true;
    return 0;
  }
  // A period of at least 2 units leaves room for the default output track, which has X at time 0
  // and its strobe at period - 1. The upper limit also stops the capped values from read_time.
  if (*period <= 1 || *period > SIM_MAX_TIME) {
    sim_xpt_err(3, 22578, "Invalid timeplate period value %6.0f.", *period);
    *skip = true;
    return 0;
  }
  return 1;
}

// The body; 0 after an error (skip says whether to skip to "end").
int read_body(Reader& r, timepl* t, bool* skip) {
  *skip = false;
  // Each pass handles one statement, told apart by its first token: 'end', 'timeset' or the start
  // of a channel's names. At end of input `skip` stays false, as nothing is left to skip.
  std::string tok;
  for (;;) {
    if (!r.next(tok, 22555, "Unexpected EOF in timeplate %s.", 22556, "Missing 'end' channel in timeplate %s."))
      return 0;
    if (xpt_strcaseeq(tok.c_str(), "END")) {
      // An empty body is just a warning, since sim_check_timepl can still supply default tracks
      // for the ALLVEC pins.
      if (t->chans == nullptr) sim_xpt_err(2, 22561, "No channels in timeplate %s.", r.name.c_str());
      return 1;
    }
    if (xpt_strcaseeq(tok.c_str(), "TIMESET")) {
      if (!r.next(tok, 22557, "Unexpected EOF in timeset of timeplate %s.", 22558,
                  "Missing timeset number in timeplate %s."))
        return 0;
      // The timeset number is read past and not stored, so a token that is not a number does not
      // stop the definition.
      if (!std::isdigit(static_cast<unsigned char>(tok[0])))
        sim_xpt_err(2, 22559, "Unexpected timeplate timeset number '%s'.", tok.c_str());
      continue;
    }
    // The bad statement may have been left half read, so the rest up to 'end' has to be skipped.
    if (!read_channel(r, t, tok)) {
      sim_xpt_err(3, 22560, "Invalid timeplate channel in timeplate %s.", r.name.c_str());
      *skip = true;
      return 0;
    }
  }
}

// Indexed by state code. Codes start at 1, so entry 0 is a filler, and the order must follow the
// state codes.
const char* const kLegend[] = {
    "",
    "Force A0 in",
    "Force A1 in",
    "Force AX in",
    "Force FX in",
    "Force value from input vector pattern in",
    "Force complement of value from input vector pattern in",
    "Force previous pin value in (0, 1, X, or Z value)",
    "Compare A0 out",
    "Compare A1 out",
    "Don't care (X) out (no value strobe)",
    "Compare F0, F1, or FX out",
    "Compare value from vector pattern out",
    "Compare complement of value from vector pattern out",
    "Unknown direction 0",
    "Unknown direction 1",
    "Unknown direction Z",
    "Unknown direction X",
};

}  // namespace

// Copies a template track to a net and creates the net's channel if needed. The template stays
// with the caller and can serve many nets. Returns 0 for a net number out of range or a second
// track of the same direction.
int timepl_add_track(timepl* t, int net, const timepl_track* tmpl) {
  if (net <= 0 || net > net_count) return 0;
  sim_net& n = net_array[net];
  // Supply nets count as done, so a bus that contains one can still be given a track.
  if (n.flags & (SIM_NET_SUPPLY0 | SIM_NET_SUPPLY1)) return 1;
  timepl_chan* c = nullptr;
  timepl_chan** tail = &t->chans;
  // The walk does not stop at a match, because it also has to leave tail at the end of the list
  // for a new channel.
  for (timepl_chan* k = t->chans; k != nullptr; k = k->next) {
    if (k->net == net || k->companion == net) c = k;
    tail = &k->next;
  }
  if (c == nullptr) {
    c = new timepl_chan{};
    c->net = c->companion = net;
    // The input side of a split output named D0 is the net D0___I. If that net does not exist, the
    // companion remains the net itself.
    if (n.port_kind == SIM_PORT_OUTPUT && (n.flags & SIM_NET_SPLIT_BIDIR)) {
      const std::string in = std::string(sim_get_net_name(net)) + "___I";
      const int comp = sim_lookup_net_num(in.c_str());
      if (comp > 0) c->companion = comp;
    }
    c->in_vec_state = c->driven = n.value;
    // The forced state is replaced only if sim_classify_timepl_track finds a constant track.
    c->forced_state = c->expected_state = LOGIC_STATE_NONE;
    *tail = c;
    ++t->chan_count;
  }
  timepl_track** slot = tmpl->direction == TIMEPL_INPUT ? &c->in_track
                        : tmpl->direction == TIMEPL_OUTPUT ? &c->out_track
                                                           : &c->bidir_track;
  if (*slot != nullptr) {
    // Both tables are indexed by the direction code, so their order must match the TIMEPL_ values.
    static const int numbers[] = {0, 22526, 22527, 22528};
    static const char* const texts[] = {"", "Multiple input tracks in timeplate %s for net %s.",
                                        "Multiple output tracks in timeplate %s for net %s.",
                                        "Multiple bidir tracks in timeplate %s for net %s."};
    sim_xpt_err(3, numbers[tmpl->direction], texts[tmpl->direction], t->name, sim_get_net_name(net));
    return 0;
  }
  auto* copy = new timepl_track{tmpl->direction, tmpl->track_type, 0, nullptr};
  timepl_edge** last = &copy->edges;
  for (const timepl_edge* e = tmpl->edges; e != nullptr; e = e->next)
    last = timepl_append_edge(copy, last, e->start_time, e->end_time, e->zolt_state, e->is_edge);
  *slot = copy;
  return 1;
}

// Lists the timeplates if the argument is blank; otherwise the argument is the first line of a
// definition that continues on sim_stdin.
void timeplate_cmd(char* args) {
  const char* a = args != nullptr ? args : "";
  while (*a == ' ' || *a == '\t') ++a;
  if (*a == '\0') {
    int listed = 0;
    const char* p = "(timeplate) ~ ";
    while (sim_symbol* s = parse_exp(&p, SIM_SYM_TIMEPLATE)) {
      if (sim_interrupt_trapped_flag) break;
      if (s->kind != SIM_SYM_TIMEPLATE) continue;
      const auto* t = static_cast<const timepl*>(s->value.ptr);
      if (listed++ == 0) std::fprintf(sim_stdout, "\n");
      std::fprintf(sim_stdout, "timeplate  %s", t->name);
      std::fprintf(sim_stdout, "  period %s\n", sim_make_zolt_time_str(t->period));
    }
    // Also needed when an interrupt ended the listing before parse_exp had run through the
    // symbols.
    sim_clear_wild_symbol(&sim_wild_a);
    if (listed == 0) std::fprintf(sim_stdout, "No timeplates defined.\n");
    return;
  }
  Reader r;
  std::string first(a);
  xpt_init_file_buf(&r.buf, "stdin", "r", sim_stdin, first.c_str(), nullptr);
  r.buf.crlf_line_ends = true;  // command input, as the command reader takes it
  // The reader strips comments from the lines it fetches itself, but this first line comes from
  // the argument and has to be stripped here.
  xpt_str_zero_zolt_comment(r.buf.line);
  r.cursor = r.buf.line;
  double period = 0;
  bool skip = false;
  if (!read_header(r, &period, &skip)) {
    if (skip) skip_to_end(r);
    r.buf.fp = nullptr;
    xpt_free_file_buf_mem(&r.buf);
    return;
  }
  // Looked up now but acted on after the body is read, so a rejected redefinition is still
  // consumed up to its 'end'.
  const bool exists = sim_lookup_specific_type(r.name.c_str(), SIM_SYM_TIMEPLATE) != nullptr;
  auto* t = new timepl{};
  t->name = new char[r.name.size() + 1];
  std::memcpy(t->name, r.name.c_str(), r.name.size() + 1);
  t->period = period;
  // One past the period, and so beyond every track time, since valid edges lie below the period.
  t->next_strobe = period + 1;
  if (!read_body(r, t, &skip)) {
    if (skip) skip_to_end(r);
    sim_xpt_err(3, 22579, "Timeplate name %s is not saved.", r.name.c_str());
    sim_free_timepl(t);
  } else if (exists) {
    sim_xpt_err(3, 22580, "Timeplate %s is already defined as a timeplate, and\ncannot be redefined.", r.name.c_str());
    sim_free_timepl(t);
  } else if (!sim_check_timepl(t)) {
    sim_xpt_err(3, 22581, "Timeplate %s contains invalid data, and is not saved.", r.name.c_str());
    sim_free_timepl(t);
  } else {
    // From here on the symbol table refers to the timeplate, so it must not be freed on this path.
    sim_install(t->name, SIM_SYM_TIMEPLATE, sim_symbol_value(t));
    // The new timeplate becomes current if there is none or if the default one is in use. A
    // timeplate chosen by name stays in force.
    if (sim_timepl_ptr == nullptr || xpt_strcaseeq(sim_timepl_ptr->name, "KYP_DEFAULT_TIMEPLATE"))
      sim_use_new_global_timepl(t, 1);
  }
  // The stream is sim_stdin's: the buffer must not close it.
  r.buf.fp = nullptr;
  xpt_free_file_buf_mem(&r.buf);
}

// A null track prints nothing, which lets sim_display_timepl pass the three track slots without
// testing them.
void sim_display_timepl_track(FILE* stream, const timepl_chan* c, const timepl_track* track, int mapped) {
  if (stream == nullptr || c == nullptr || track == nullptr) return;
  if (mapped) std::fprintf(stream, "  \"%s\"", sim_get_name_map_net_name(c->net));
  else std::fprintf(stream, "  %12s", sim_get_net_name(c->net));
  std::fprintf(stream, " := %6s [", xpt_get_zolt_direction_str(track->direction));
  for (const timepl_edge* e = track->edges; e != nullptr; e = e->next) {
    std::fprintf(stream, " %s", sim_make_zolt_time_str(e->start_time));
    // Prints the 'edge qualifier but not 'window, which is what a strobe without a qualifier means
    // when read back.
    std::fprintf(stream, ":%c%s%s", xpt_get_zolt_state_ch(e->zolt_state), e->is_edge ? "'edge" : "",
                 e->next != nullptr ? "," : "");
  }
  std::fprintf(stream, " ];");
  // Tracks shown in check messages have not been classified and still have type 0, so no type name
  // appears there.
  if (track->track_type > 2) std::fprintf(stream, "  # %s", xpt_get_zolt_track_type_str(track->track_type));
  std::fprintf(stream, "\n");
}

void sim_display_timepl(FILE* stream, const timepl* t, int mapped) {
  if (stream == nullptr || t == nullptr) return;
  std::fprintf(stream, "\ntimeplate  %s", t->name);
  std::fprintf(stream, "  period %s\n", sim_make_zolt_time_str(t->period));
  // Prints the statements in the order in which the channels were created, with default tracks
  // included.
  for (const timepl_chan* c = t->chans; c != nullptr; c = c->next) {
    sim_display_timepl_track(stream, c, c->in_track, mapped);
    sim_display_timepl_track(stream, c, c->out_track, mapped);
    sim_display_timepl_track(stream, c, c->bidir_track, mapped);
  }
  std::fprintf(stream, "end\n");
}

void info_zolt_states_cmd(char*) {
  std::fprintf(sim_stdout, "\n");
  // Code 17, the last legend entry, is printed as '?' instead of through the character lookup.
  for (int code = 1; code <= 17; ++code)
    std::fprintf(sim_stdout, "    %c : %s\n", code == 17 ? '?' : xpt_get_zolt_state_ch(code), kLegend[code]);
}

void initialize_timepl() {
  // The flag changes the help class under which the three commands are listed, not the commands
  // themselves.
  const int cls = dfta_flag ? SIM_HELP_FAULTS : SIM_HELP_CONTROL;
  add_com("compare_outputs", cls, compare_outputs_cmd,
          "Set/show the compare expected output states option.\n"
          "compare_outputs [on|off [off|summary|all]]");
  add_com("use_timeplate", cls, use_timeplate_cmd, "Set/show the current timeplate.\nuse_timeplate [name]");
  add_com("timeplate", cls, timeplate_cmd,
          "Define a timeplate for the circuit pins.\n"
          "The definition uses ZOLT syntax and is read up to an 'end'.\n"
          "Without arguments the timeplate names are displayed;\n"
          "\"show\" and \"print\" display a single timeplate.");
  add_info("zolt_states", info_zolt_states_cmd, "Describe the ZOLT timeplate state symbols.");
}
