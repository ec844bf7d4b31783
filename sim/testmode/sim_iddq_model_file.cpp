// The IDDQ fault model file reader and the choice of the file.
//
// A file is a series of models; each model is an opening section line
// ("$..."), a header line (type name, input and output counts, and for a
// cell model its port names), assignment lines naming the instances it is
// for, a section line opening the detect lines, the detect lines (a state
// pattern and fault names), and a closing section line or the end of the
// file. Lines hold at most 8189 characters; ";" and unescaped "--" / "//"
// start comments.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_symtab.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_nam_query.h"
#include "lib/xpt/xpt_prim.h"
#include "lib/xpt/xpt_prim_names.h"
#include "lib/xpt/xpt_util.h"
#include "sim/kernel/sim_cmd_args.h"
#include "sim/kernel/sim_run_inputs.h"
#include "sim/kernel/sim_wild_iter.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/testmode/sim_cell_level.h"
#include "sim/testmode/sim_iddq.h"
#include "sim/testmode/sim_iddq_internal.h"
#include "sim/testmode/sim_testmode_settings.h"

namespace {

// Most inputs or outputs one model may give (a primitive has at most 32767
// pins).
constexpr long kMaxPorts = 32767;


constexpr size_t kMaxLine = 8189;  // characters before the newline

// The one cursor that the reading functions below share. Each call of next() replaces raw and
// text, so pointers into text hold only until the next call. raw is kept for messages. fp is
// borrowed: the function that opened the file closes it.
struct reader {
  FILE* fp = nullptr;
  const char* file = "";
  int line_no = 0;
  bool failed = false;      // a truncated line was met
  std::string raw;          // the last line read, as read
  std::string text;         // the used part of it (comments cut, blanks skipped)
  int unrecognised = 0;

  // Reads the next used line. 0 at the end of the file, 1 with a line, 2
  // with a truncated line (22047 given; failed is set unless skipping).
  int next(bool skipping = false) {
    // Loops because blank and comment-only lines are counted in line_no but not handed out.
    for (;;) {
      raw.clear();
      int c;
      bool newline = false;
      while ((c = std::fgetc(fp)) != EOF) {
        if (c == '\n') {
          newline = true;
          break;
        }
        raw.push_back(static_cast<char>(c));
      }
      // Only an end of file with nothing read before it counts as the end. A last line that lacks
      // its newline is taken as truncated below, so a file must end with a newline to be accepted.
      if (!newline && raw.empty()) return 0;
      if (!newline || raw.size() > kMaxLine) {
        // The whole overlong line has been consumed by now, so the next call starts on the
        // following line. The cut only bounds the text in the message.
        if (raw.size() > kMaxLine) raw.resize(kMaxLine);
        sim_xpt_err(2, 22047, "Line '%s'\nin %s truncated (missing newline). Line number %d.", raw.c_str(), file,
                    line_no);
        if (!skipping) failed = true;
        return 2;
      }
      ++line_no;
      std::string cut = raw;
      const size_t semi = cut.find(';');
      if (semi != std::string::npos) cut.resize(semi);
      xpt_str_zero_double_dash_comment(cut.data());
      // The comment call marks the end with a NUL inside the buffer. Resizing to strlen makes the
      // string length agree with it, so that the blank trimming and the later size checks see just
      // the used part.
      cut.resize(std::strlen(cut.c_str()));
      const size_t first = cut.find_first_not_of(" \t\r");
      if (first == std::string::npos) continue;
      text = cut.substr(first);
      while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '\t')) text.pop_back();
      return 1;
    }
  }
  // Leading blanks are already gone, so an indented "$" line counts too. The word after "$" is not
  // looked at: a section line gets its role purely from its position in the model, and a missing
  // one shifts the meaning of the lines after it.
  bool is_section() const { return !text.empty() && text[0] == '$'; }

  // Reads lines up to and including the next section line.
  void skip_to_next_section() {
    for (;;) {
      // A truncated line is reported but does not set failed, and the loop goes on. If it was the
      // unterminated last line, the next call finds the end of the file and returns 0, so the loop
      // still ends.
      const int r = next(true);
      if (r == 0) return;
      if (r == 1 && is_section()) return;
    }
  }
};

// Tells whether a primitive type may have no IDDQ fault model. It is asked for the type in a
// model's header and again for each element named in an assignment line.
bool refused_type(int code) {
  if (code == 95 || code == 96 || code == 103 || code == 104) return true;
  // The range test must come before the table is indexed. A code outside the table is not refused
  // here.
  if (code >= 0 && code < KYP_PRIM_TABLE_SIZE) return kyp_prim[code].storage || kyp_prim[code].wired;
  return false;
}

}  // namespace

const char* iddq_model_type_name(const iddq_fault_model* m) {
  if (m->kind == 1) {
    const char* n = xpt_get_nam_smodel_name(m->type);
    // The result goes straight into "%s" in messages, so a missing name becomes an empty string.
    return n != nullptr ? n : "";
  }
  return xpt_comp_type_name(m->type);
}

namespace {

// 0 ok; 1 the reading fails; 2 the section was skipped.
int read_iddq_model_header(reader& r, iddq_fault_model* m) {
  const int got = r.next();
  // A section line directly after the opening one is refused as well, since a model cannot do
  // without its header.
  if (got != 1 || r.is_section()) {
    sim_xpt_err(2, 22040, "Line '%s'\nin %s contains unexpected data. Line number %d.", got == 0 ? "" : r.raw.c_str(),
                r.file, r.line_no);
    if (got == 1) r.skip_to_next_section();
    return 1;
  }
  const char* p = r.text.c_str();
  std::string type;
  if (get_token(&p, type, 0) == 0) {
    sim_xpt_err(2, 22040, "Line '%s'\nin %s contains unexpected data. Line number %d.", r.raw.c_str(), r.file,
                r.line_no);
    r.skip_to_next_section();
    return 1;
  }
  // Primitive names are tried first, so a cell model that has the same name as a primitive cannot
  // be reached from this file.
  const int code = xpt_name_to_comp_type(type.c_str());
  if (code >= 0) {
    if (refused_type(code)) {
      sim_xpt_err(2, 22039, "Line '%s'\nin %s contains a invalid primitive for IDDQ testing. Line number %d.",
                  r.raw.c_str(), r.file, r.line_no);
      r.skip_to_next_section();
      return 1;
    }
    m->kind = 0;
    m->type = code;
  } else {
    const int model = xpt_get_nam_smodel_num(type.c_str(), 1);
    if (model > 0) {
      if ((xpt_get_nam_model_flag(model) & 8) == 0) {
        // The first skip ends at the section line that opens the detect lines, the second at the
        // closing one. The main loop then goes on after this model, without a message and without
        // failing the file.
        r.skip_to_next_section();
        r.skip_to_next_section();
        return 2;
      }
      m->kind = 1;
      m->type = model;
    } else {
      // With suppression selected, only the first such model gets the full message and the rest
      // are counted. Five of them give one message, a count of 5, and "4 messages suppressed" at
      // the end of the reading. Without it the count stays 0 and each one is reported.
      if (r.unrecognised == 0)
        sim_xpt_err(2, 22038,
                    "Line '%s'\nin %s contains an invalid/unused primitive type name. Line number %d.\nIt may be an "
                    "IDDQ fault model for a UDP that is not used in this circuit.\nThe fault model for this primitive "
                    "type will be ignored.",
                    r.raw.c_str(), r.file, r.line_no);
      if (sim_cmd_suppress_unused_selected) ++r.unrecognised;
      r.skip_to_next_section();
      r.skip_to_next_section();
      return 2;
    }
  }
  // The two counts, each within what a pattern can hold (their sum is the
  // pattern length).
  long inputs = 0, outputs = 0;
  // At least one input is needed, but zero outputs are allowed. Counts of "2 1" give a pattern
  // length of 3. With both limits at 32767 the sum is at most 65534, which an int holds.
  if (std::sscanf(p, "%ld %ld", &inputs, &outputs) != 2 || inputs < 1 || outputs < 0 || inputs > kMaxPorts ||
      outputs > kMaxPorts) {
    sim_xpt_err(2, 22041,
                "Line '%s'\nin %s contains an unexpected number of inputs/output/states data. Line number %d.",
                r.raw.c_str(), r.file, r.line_no);
    r.skip_to_next_section();
    return 1;
  }
  m->inputs = static_cast<int>(inputs);
  m->outputs = static_cast<int>(outputs);
  m->pattern_length = m->inputs + m->outputs;
  if (m->kind == 0) return 0;
  // Cell model: the two numbers, then one port name per pattern position.
  std::string word;
  // sscanf did not move p, so the two counts are read again as tokens and dropped to bring p to
  // the first port name.
  get_token(&p, word, 0);
  get_token(&p, word, 0);
  // Set for cell models only. Entry k is the port number for pattern position k, so the order of
  // names in the header fixes the order of the states in each detect line.
  m->port_map = static_cast<int32_t*>(m_alloc(sizeof(int32_t) * static_cast<size_t>(m->pattern_length)));
  for (int k = 0; k < m->pattern_length; ++k) {
    if (get_token(&p, word, 1) == 0) {
      sim_xpt_err(2, 22039,
                  "Line number %d in %s contains incorrect number of port\nnames. %d names expected but %d found.",
                  r.line_no, r.file, m->pattern_length, k);
      r.skip_to_next_section();
      return 1;
    }
    // Port 0 is valid; only a negative number means that the cell has no such port. Names beyond
    // pattern_length are not looked at.
    const int port = xpt_get_nam_port_num(m->type, word.c_str(), 1);
    if (port < 0) {
      sim_xpt_err(2, 22039, "Line number %d in %s contains invalid port name.\n'%s' is not a valid port name for cell '%s'.",
                  r.line_no, r.file, word.c_str(), iddq_model_type_name(m));
      r.skip_to_next_section();
      return 1;
    }
    m->port_map[k] = port;
  }
  return 0;
}

// The cell counterpart of assign_element_model. It compares no port counts, because the header
// reader has already looked up each port name in the cell's own model.
void assign_cell_model(int comp, iddq_fault_model* m, int line_no) {
  // Record 0 is not used, and a component without a record is passed over without a message.
  if (iddq_struct.cells == nullptr || comp < 1 || comp >= iddq_struct.cell_recs) return;
  iddq_cell_rec& rec = iddq_struct.cells[comp];
  const char* path = xpt_get_nam_scomp_name(comp);
  const xpt_nam_comp* c = xpt_get_nam_scomp(comp);
  // A component that cannot be looked up gets model 0. That never equals m->type, since the header
  // accepts only cell models above 0, so it ends in the mismatch warning.
  const int cm = c != nullptr ? c->model : 0;
  const char* cm_name = cm > 0 ? xpt_get_nam_smodel_name(cm) : "";
  // The first assignment stands. Naming an instance twice gives 22031 even when both names belong
  // to the same model.
  if (rec.model != nullptr) {
    sim_xpt_err(2, 22031,
                "Cannot assign another IDDQ fault model to component %s.\nThe component type is %s.\nFault model "
                "file line number %d. Fault model has already been assigned.",
                path != nullptr ? path : "", cm_name != nullptr ? cm_name : "", line_no);
  } else if (cm != m->type) {
    sim_xpt_err(2, 22033,
                "Cannot assign an IDDQ fault model to component %s.\nThe component type is %s.\nFault model file "
                "line number %d. Cell type does not match.",
                path != nullptr ? path : "", cm_name != nullptr ? cm_name : "", line_no);
  } else {
    rec.model = m;
  }
}

// The assignment lines of a model, up to the section line that opens its
// detect lines. 0 ok, 1 the reading fails.
int read_assignment_lines(reader& r, iddq_fault_model* m) {
  for (;;) {
    const int got = r.next();
    // The end of the file is no error here. The detect reader then meets it too, and the model is
    // kept with no detect entries.
    if (got == 0) return 0;
    if (got == 2) {
      // The truncated line has already failed the reading through failed. The following line is
      // fetched only for the message and to move on to a section line.
      const int more = r.next(true);
      sim_xpt_err(2, 22043, "Line '%s'\nin %s contains unexpected data. Line number %d.",
                  more == 1 ? r.raw.c_str() : "", r.file, r.line_no);
      if (more == 1 && !r.is_section()) r.skip_to_next_section();
      return 1;
    }
    if (r.is_section()) return 0;
    // The symbol kind follows the model: primitives are assigned to elements, cell models to
    // component instances.
    const int wanted = m->kind == 1 ? SIM_SYM_NAM_COMP : SIM_SYM_ELEMENT;
    const char* p = r.text.c_str();
    // One line may name many instances, which parse_exp returns one at a time. The shared wildcard
    // state is cleared before and after, so that nothing carries over from one line to another.
    sim_clear_wild_symbol(&sim_wild_a);
    while (sim_symbol* s = parse_exp(&p, wanted)) {
      // Set for any symbol found, even one of the wrong kind or one whose assignment is refused. A
      // model that names instances therefore never counts as the general model of its type in
      // add_model.
      m->named_only = 1;
      if (s->kind == wanted && m->kind == 0) {
        assign_element_model(static_cast<int>(s->value.num), m, r.line_no);
      } else if (s->kind == wanted) {
        assign_cell_model(static_cast<int>(s->value.num), m, r.line_no);
      } else if (m->kind == 0) {
        sim_xpt_err(2, 22042, "Cannot assign an IDDQ fault model to element %s.\nFault model file line number %d. Invalid element name.",
                    s->name != nullptr ? s->name : "", r.line_no);
      } else {
        sim_xpt_err(2, 22042, "Cannot assign an IDDQ fault model to instance %s.\nFault model file line number %d. Invalid instance name.",
                    s->name != nullptr ? s->name : "", r.line_no);
      }
    }
    sim_clear_wild_symbol(&sim_wild_a);
  }
}

// Returns the id of a fault name within this model, adding the name when it is new. Names match
// without regard to case, so "F1" and "f1" share an id. Ids count from 1 in order of first use,
// which leaves 0 free to mean the end of a line in read_iddq_fault_id.
int16_t fault_id_of(iddq_fault_model* m, const std::string& name) {
  iddq_fault_name* last = nullptr;
  for (iddq_fault_name* f = m->fault_names; f != nullptr; f = f->next) {
    if (strcasecmp(f->name, name.c_str()) == 0) return f->id;
    last = f;
  }
  // The next field is not set here, so the walk above depends on m_alloc handing out zeroed
  // memory.
  auto* f = static_cast<iddq_fault_name*>(m_alloc(sizeof(iddq_fault_name)));
  f->name = strsave(name.c_str());
  f->id = static_cast<int16_t>(++m->fault_count);
  if (last != nullptr)
    last->next = f;
  else
    m->fault_names = f;
  return f->id;
}

// The casts matter: the ctype functions are undefined for a negative char.
bool plain_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool plain_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }
bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The next fault identifier at `*pos` of `line`; 0 at the end of the line
// (with `cont` set at a continuation backslash); -1 on an error (given).
int read_iddq_fault_id(reader& r, const std::string& line, size_t* pos, bool* cont, iddq_fault_model* m) {
  size_t i = *pos;
  while (i < line.size() && blank(line[i])) ++i;
  *cont = false;
  if (i >= line.size()) {
    *pos = i;
    return 0;
  }
  const char c = line[i];
  std::string name;
  if (c == '\\') {
    // Trailing blanks were cut from the line, so a continuation backslash is its very last
    // character even if blanks followed it in the file.
    if (i + 1 >= line.size()) {
      *cont = true;
      *pos = i + 1;
      return 0;
    }
    if (blank(line[i + 1])) {
      sim_xpt_err(2, 22045, "Invalid character '%c' (0x%d) in file %s, line number %d.", line[i + 1],
                  static_cast<int>(static_cast<unsigned char>(line[i + 1])), r.file, r.line_no);
      return -1;
    }
    // An escaped name runs to the next blank and keeps its leading backslash, so "\abc" and "abc"
    // are different faults. A backslash at its end belongs to the name: "\a\" does not continue
    // the line, but "\a \" does.
    size_t j = i + 1;
    while (j < line.size() && !blank(line[j])) ++j;
    name = line.substr(i, j - i);
    *pos = j;
  } else if (plain_start(c)) {
    size_t j = i;
    while (j < line.size() && plain_char(line[j])) ++j;
    // A backslash may touch a plain name: "f1\" gives f1, and the next call sees the continuation.
    // Any other character is an error, so "f1,f2" is refused.
    if (j < line.size() && !blank(line[j]) && line[j] != '\\') {
      sim_xpt_err(2, 22046,
                  "Remainder of line '%s'\nin %s contains unexpected data or an invalid fault id name character. "
                  "Line number %d.",
                  line.c_str() + i, r.file, r.line_no);
      return -1;
    }
    name = line.substr(i, j - i);
    *pos = j;
  } else {
    sim_xpt_err(2, 22045, "Invalid first character '%c' (0x%d) for fault id name.\nRemainder of line '%s'\nIn file %s, line number %d.",
                c, static_cast<int>(static_cast<unsigned char>(c)), line.c_str() + i, r.file, r.line_no);
    return -1;
  }
  return fault_id_of(m, name);
}

// Compares character by character: a stored "+" accepts anything, while X is just a letter here,
// so a stored "0X" does not match "01". Both patterns have pattern_length characters.
bool pattern_matches_stored(const char* stored, const std::string& pat) {
  for (size_t k = 0; k < pat.size(); ++k)
    if (stored[k] != pat[k] && stored[k] != '+') return false;
  return true;
}

// The detect lines up to the closing section line. 0 ok, 1 the reading fails.
int read_iddq_detect_lines(reader& r, iddq_fault_model* m) {
  // Starts set and can only be cleared below, by a "+" in a pattern or by a pattern that matches
  // an earlier one.
  m->exclusive = 1;
  iddq_detect_entry* tail = nullptr;
  for (;;) {
    const int got = r.next();
    if (got == 0) return 0;
    if (got == 2) return 1;
    if (r.is_section()) return 0;
    const std::string line = r.text;
    // 1. The pattern.
    std::string pat;
    // Blanks may stand between the states, and lower case is accepted. With a length of 3, "0 1x a
    // b" gives "01X" and leaves i at the blank before "a", where the fault names begin.
    size_t i = 0;
    while (static_cast<int>(pat.size()) < m->pattern_length && i < line.size()) {
      const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(line[i++])));
      if (blank(c)) continue;
      // strchr also finds the terminating NUL, hence the separate test. A foreign character leaves
      // the pattern short, which the length check below reports.
      if (std::strchr("*+-01XZ", c) == nullptr || c == '\0') break;
      pat.push_back(c);
    }
    if (static_cast<int>(pat.size()) < m->pattern_length) {
      sim_xpt_err(2, 22044, "Line '%s'\nin %s contains unexpected data. Line number %d.", r.raw.c_str(), r.file,
                  r.line_no);
      r.skip_to_next_section();
      return 1;
    }
    // 2. A "*" makes every position the last character.
    const bool star = pat.find('*') != std::string::npos;
    // All positions must still be written out. With a length of 4, "0**X" becomes "XXXX".
    if (star) pat.assign(pat.size(), pat.back());
    // 3. Exclusiveness.
    if (pat.find('+') != std::string::npos) m->exclusive = 0;
    // A "*" pattern is not compared with the earlier entries, but it is stored, so a later equal
    // pattern does clear exclusive.
    if (!star && m->exclusive) {
      for (const iddq_detect_entry* e = m->entries; e != nullptr; e = e->next)
        if (pattern_matches_stored(e->pattern, pat)) {
          m->exclusive = 0;
          break;
        }
    }
    auto* e = static_cast<iddq_detect_entry*>(m_alloc(sizeof(iddq_detect_entry)));
    e->pattern = strsave(pat.c_str());
    // 4. Fault names, continued over lines by a final backslash.
    std::vector<int16_t> ids;
    std::string cur = line;
    size_t pos = i;
    for (;;) {
      bool cont = false;
      const int id = read_iddq_fault_id(r, cur, &pos, &cont, m);
      // The error has been reported already, and the caller gives up the whole file.
      if (id < 0) return 1;
      if (id > 0) {
        ids.push_back(static_cast<int16_t>(id));
        continue;
      }
      if (!cont) break;
      // Blank and comment lines between the two parts are passed over. The continuation line holds
      // fault names only; a "$" line here is not taken as a section but fails as an invalid first
      // character. The end of the file after a backslash also fails.
      const int more = r.next();
      if (more != 1) {
        sim_xpt_err(2, 22044, "Line '%s'\nin %s contains unexpected data. Line number %d.", r.raw.c_str(), r.file,
                    r.line_no);
        return 1;
      }
      cur = r.text;
      pos = 0;
    }
    // A pattern without fault names is kept with a count of 0. A name repeated on the line is
    // stored twice.
    e->fault_n = static_cast<int32_t>(ids.size());
    if (!ids.empty()) {
      e->faults = static_cast<int16_t*>(m_alloc(sizeof(int16_t) * ids.size()));
      std::memcpy(e->faults, ids.data(), sizeof(int16_t) * ids.size());
    }
    // Entries are appended, so the list keeps the order of the file, unlike the model list, where
    // add_model inserts at the head.
    if (tail != nullptr)
      tail->next = e;
    else
      m->entries = e;
    tail = e;
    ++m->entry_count;
  }
}

void add_model(iddq_fault_model* m, int line_no) {
  if (!m->named_only) {
    for (const iddq_fault_model* o = iddq_struct.fault_models; o != nullptr; o = o->next) {
      // For primitives the input count is part of the key: models for 2 and 3 inputs of one type
      // are both kept, but a second one for 2 inputs is dropped with 22037. For cell models the
      // type alone decides. The first in the file wins.
      if (o->kind == m->kind && o->type == m->type && !o->named_only && (m->kind == 1 || o->inputs == m->inputs)) {
        sim_xpt_err(2, 22037,
                    "Multiple IDDQ fault models for a type.\nThe element type is %s, and the number of inputs is "
                    "%d.\nFault model file line number %d.",
                    iddq_model_type_name(m), m->inputs, line_no);
        return;
      }
    }
  }
  m->next = iddq_struct.fault_models;
  // The new model becomes the head of the list. The main loop relies on this to see whether the
  // model was kept.
  iddq_struct.fault_models = m;
}

// Drops the named assignments of a model that is not kept.
void release_model(iddq_fault_model* m) {
  // The element and cell records hold plain pointers to the model, so each one must be cleared, or
  // a record would go on using a model that is not in the list.
  for (int e = 1; e < iddq_struct.element_recs; ++e)
    if (iddq_struct.elements[e].model == m) iddq_struct.elements[e].model = nullptr;
  for (int c = 1; c < iddq_struct.cell_recs; ++c)
    if (iddq_struct.cells[c].model == m) iddq_struct.cells[c].model = nullptr;
}

}  // namespace

void assign_element_model(int el, iddq_fault_model* m, int line_no) {
  if (el < 1 || el >= iddq_struct.element_recs) return;
  // With a submodule selected, elements outside it are passed over without a warning.
  if (iddq_submodule_on && !el_supp_array[el].select_mark) return;
  iddq_element_rec& rec = iddq_struct.elements[el];
  const sim_el& e = el_array[el];
  const char* name = sim_get_esc_el_name(el);
  const char* tname = xpt_comp_type_name(e.type);
  const char* tail = nullptr;
  int number = 0;
  // The order of the tests decides which warning appears: an earlier assignment comes first, then
  // a refused type, then a type mismatch, then the pin counts. The type test compares primitive
  // codes, so m must be a primitive model (kind 0), as the caller ensures.
  if (rec.model != nullptr) {
    number = 22031;
    tail = "Fault model has already been assigned.";
  } else if (refused_type(e.type)) {
    number = 22032;
    tail = "Cannot assign to this primitive type.";
  } else if (e.type != m->type) {
    number = 22033;
    tail = "Primitive type does not match.";
  } else if (e.inputs != m->inputs) {
    number = 22034;
    // The input counts must be equal, but the element may have more outputs than the model. A
    // model with 1 output fits an element with 2; the reverse gives 22034.
    tail = "Number of inputs does not match.";
  } else if (e.outputs < m->outputs) {
    // The model compares more output positions than the element has pins.
    number = 22034;
    tail = "Number of outputs does not match.";
  }
  if (number == 0) {
    rec.model = m;
    return;
  }
  if (number == 22031)
    sim_xpt_err(2, number,
                "Cannot assign another IDDQ fault model to element %s.\nThe element type is %s, and the number of "
                "inputs is %d.\nFault model file line number %d. %s",
                name, tname, e.inputs, line_no, tail);
  else
    sim_xpt_err(2, number,
                "Cannot assign an IDDQ fault model to element %s.\nThe element type is %s, and the number of inputs "
                "is %d.\nFault model file line number %d. %s",
                name, tname, e.inputs, line_no, tail);
}

void find_default_fmd_file() {
  std::string name = std::string(modelname != nullptr ? modelname : "") + ".fmd";
  // Opened only to see whether it can be read. For modelname "top" this tries "top.fmd" first,
  // then the library's file. Without a library directory the first name stays, and the reader
  // reports that it cannot be opened.
  if (FILE* f = std::fopen(name.c_str(), "r")) {
    std::fclose(f);
  } else {
    const std::string lib = xpt_kyp_lib_dir();
    if (!lib.empty()) name = lib + "/iddq/iddq.fmd";
  }
  iddq_struct.model_file_name = strsave(name.c_str());
}

void read_iddq_fault_model_file() {
  if (iddq_struct.model_file_name == nullptr) find_default_fmd_file();
  const char* name = iddq_struct.model_file_name;
  FILE* fp = strcasecmp(name, "null") == 0 ? nullptr : sim_open_regular_input(name);
  if (fp == nullptr) {
    // With shorts present, a model file that is missing or "null" is passed over in silence, and
    // the disabled flag is left as it was.
    if (iddq_struct.short_count == 0) {
      sim_xpt_err(2, 22035, "Cannot open IDDQ fault model file %s.", name);
      iddq_struct.disabled = 1;
      // A file named, not "null", that is not read fails a batch run.
      if (strcasecmp(name, "null") != 0) sim_note_input_not_read();
    }
    return;
  }
  sim_xpt_err(0, 22036, "Reading IDDQ fault model file %s.", name);
  reader r;
  r.fp = fp;
  r.file = name;
  bool fail = false;
  for (;;) {
    const int got = r.next();
    if (got == 0) break;
    if (got == 2) {
      fail = true;
      break;
    }
    // Lines between a closing section line and the next opening one are ignored.
    if (!r.is_section()) continue;
    auto* m = static_cast<iddq_fault_model*>(m_alloc(sizeof(iddq_fault_model)));
    const int h = read_iddq_model_header(r, m);
    if (h == 2) continue;
    // The stages run in file order, each taking up where the last one stopped, and the first
    // failure ends the chain.
    if (h == 1 || read_assignment_lines(r, m) != 0 || r.failed || read_iddq_detect_lines(r, m) != 0 || r.failed) {
      // The assignment lines may already have put m into records although it is not in the model
      // list. Models completed earlier stay listed, but IDDQ is disabled below.
      release_model(m);
      fail = true;
      break;
    }
    add_model(m, r.line_no);
    if (!m->named_only && iddq_struct.fault_models != m) release_model(m);
  }
  if (r.unrecognised > 1)
    sim_xpt_err(2, 22038, "%d `invalid/unused primitive' messages suppressed. \n", r.unrecognised - 1);
  std::fclose(fp);
  if (fail || r.failed) {
    iddq_struct.disabled = 1;
    sim_note_input_not_read();  // a batch run that went on without the models did not do its job
  }
}
