// The scan file's statements with operands read by the command-argument
// tokenizer: TM entries and groups, SAFE/SUPPRESS/UNSAFE overrides, and
// SCN_CHAIN / SCN_CHAIN_EL lines.
#include <cctype>
#include <cstring>
#include <string>

#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_pools.h"
#include "lib/xpt/sim_symtab.h"
#include "lib/xpt/xpt_prim.h"
#include "lib/xpt/xpt_prim_names.h"
#include "lib/xpt/xpt_util.h"
#include "sim/kernel/sim_cmd_args.h"
#include "sim/kernel/sim_scan_descr.h"
#include "sim/kernel/sim_wild_iter.h"
#include "sim/model/sim_scan_file_read.h"
#include "sim/model/sim_scan_records.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_vec.h"
#include "sim/kernel/sim_scan_chain.h"

namespace {

// Turns the operand text of TM, override, chain and chain-cell lines into records linked into the
// lists that the scn_reader tails point at. A reader takes words off its line from left to right,
// checks each one, and links its record last, so a line that returns early leaves nothing on a
// list. Errors go through r.err, which sets the shared error flag and lets the caller go on to the
// next line. The tails must point at the null ends of their lists, and pending_el must cover the
// element numbers, before the first call.
bool is(const std::string& word, const char* keyword) { return xpt_strcaseeq(word.c_str(), keyword); }

// The cast to unsigned char is needed because toupper is undefined for negative values, which a
// plain char above 127 can have.
std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A name token, skipping one "=" token in front of it. Returns 0 when no
// token is left, 1 with the name, 2 when only "=" was there.
int name_after_equals(const char** p, std::string& token, int mode) {
  if (get_token(p, token, mode) == 0) return 0;
  if (token != "=") return 1;
  // One "=" is dropped at most: "= G1" gives G1 and 1, a lone "=" gives 2, and a second "=" would
  // come back as the name itself.
  return get_token(p, token, mode) == 0 ? 2 : 1;
}

// 0 stands for "not found", which works because element numbers start at 1.
int element_of(const std::string& name) {
  const sim_symbol* s = sim_lookup_specific_type(name.c_str(), SIM_SYM_ELEMENT);
  return s != nullptr ? static_cast<int>(s->value.num) : 0;
}

// A number outside 1..net_count is turned into 0, so callers need a single test and can index by
// the result.
int net_of(const std::string& name) {
  const sim_symbol* s = sim_lookup_specific_type(name.c_str(), SIM_SYM_NET);
  const int net = s != nullptr ? static_cast<int>(s->value.num) : 0;
  return net > 0 && net <= net_count ? net : 0;
}

// The next object of the wanted kind through the object-expression parser
// (the wildcard iteration reset before and after). 0 for a name of another
// kind or a placeholder, whose text goes to *text; -1 at the end.
int parse_object(const char** p, int kind, std::string* text) {
  sim_clear_wild_symbol(&sim_wild_a);
  const sim_symbol* s = parse_exp(p, kind);
  // The text is stored even when the kind does not match: scn_read_chain_cell needs it to resolve
  // a name that is an instance and not an element.
  if (s != nullptr && text != nullptr) *text = s->name != nullptr ? s->name : "";
  // The number is read before the second reset; after that, s is merely compared with null.
  const int number = s != nullptr && s->kind == kind ? static_cast<int>(s->value.num) : 0;
  sim_clear_wild_symbol(&sim_wild_a);
  if (s == nullptr) return -1;
  return number;
}

// Adds (net, value) to a controls or clock list: nothing when it is there
// with the same value, false when it is there with the other one.
bool add_pin(pin_cond** list, int net, int value) {
  // `tail` points at the link itself, not at a record, so an empty list and a filled one are
  // extended by the same assignment. With (5,1) on the list, adding (5,1) changes nothing, (5,0)
  // returns false and (7,0) is appended.
  pin_cond** tail = list;
  for (; *tail != nullptr; tail = &(*tail)->next)
    if ((*tail)->object == net) return (*tail)->state == value;
  *tail = ps_create_pin_cond(net, value, 0, value, 0);
  (*tail)->next = nullptr;
  return true;
}

}  // namespace

// Operand order is net, SINGLE or GROUP, name, then for GROUP a code, then free text. All checks
// come before the first allocation, so the early returns have nothing to free.
void scn_read_tm_entry(scn_reader& r, int value, const char* rest) {
  const char* p = rest;
  std::string tok;
  if (get_token(&p, tok, 1) == 0)
    return r.err(21662, "Scn file TM %d net name not found.\nLine number %d of file %s.", value, r.line_num, r.file);
  const int net = net_of(tok);
  if (net == 0)
    return r.err(21663, "Scn file TM %d net name not found.\nLine number %d of file %s.", value, r.line_num, r.file);
  if (get_token(&p, tok, 0) == 0)
    return r.err(21664, "Scn file TM %d GROUP/SINGLE not found.\nLine number %d of file %s.", value, r.line_num,
                 r.file);
  const bool single = is(tok, "SINGLE");
  if (!single && !is(tok, "GROUP"))
    return r.err(21665, "Scn file TM %d GROUP/SINGLE not found.\nLine number %d of file %s.", value, r.line_num,
                 r.file);
  std::string name;
  // Results 0 and 2 share one message text but get different numbers, so "no name" and "only an
  // equals sign" can be told apart.
  const int got = name_after_equals(&p, name, 1);
  int code = 0;
  if (single) {
    if (got != 1)
      return r.err(got == 0 ? 21666 : 21668, "Scn file TM %d SINGLE pin name not found.\nLine number %d of file %s.",
                   value, r.line_num, r.file);
  } else {
    if (got != 1)
      return r.err(got == 0 ? 21667 : 21669, "Scn file TM %d GROUP group name not found.\nLine number %d of file %s.",
                   value, r.line_num, r.file);
    if (get_token(&p, tok, 1) == 0)
      return r.err(21670, "Scn file TM %d GROUP code value not found.\nLine number %d of file %s.", value, r.line_num,
                   r.file);
    // `bad` catches text that is no integer; the sign is tested separately. Code 0 is valid, and
    // is also what a SINGLE entry keeps.
    int bad = 0;
    code = sim_get_token_int(tok.c_str(), &bad, 0);
    if (bad || code < 0)
      return r.err(21671, "Scn file TM %d GROUP invalid code value.\nLine number %d of file %s.", value, r.line_num,
                   r.file);
  }
  while (*p == ' ') ++p;
  auto* e = static_cast<tm_entry*>(m_alloc(sizeof(tm_entry)));
  e->value = value;
  e->net = net;
  // Upper case is applied to the trailing text alone; pin and group names keep their spelling. The
  // temporary string lives until the full expression ends, so scn_copy reads a live buffer.
  e->rest = *p != '\0' ? scn_copy(upper(p).c_str()) : nullptr;
  e->single = single ? 1 : 0;
  e->pin_name = single ? scn_copy(name.c_str()) : nullptr;
  e->group_name = single ? nullptr : scn_copy(name.c_str());
  e->code = code;
  *r.tm_tail = e;
  // m_alloc fills with zeros, so the new `next` is already null and ends the list.
  r.tm_tail = &e->next;
  ++tm_control_struct.tm_entries_read;
}

void scn_read_tm_group(scn_reader& r, const char* rest) {
  const char* p = rest;
  std::string name, tok;
  const int got = name_after_equals(&p, name, 0);
  if (got != 1)
    return r.err(got == 0 ? 21672 : 21673, "Scn file TM GROUP name not found.\nLine number %d of file %s.", r.line_num,
                 r.file);
  // Pins are collected on a local list and handed to the group once at least one was found.
  tm_group_pin* pins = nullptr;
  tm_group_pin** tail = &pins;
  int count = 0;
  while (get_token(&p, tok, 1) != 0) {
    auto* pin = static_cast<tm_group_pin*>(m_alloc(sizeof(tm_group_pin)));
    pin->name = scn_copy(tok.c_str());
    *tail = pin;
    tail = &pin->next;
    ++count;
  }
  if (count == 0)
    return r.err(21674, "Scn file TM GROUP %s pin names not found.\nLine number %d of file %s.", name.c_str(),
                 r.line_num, r.file);
  auto* g = static_cast<tm_group*>(m_alloc(sizeof(tm_group)));
  g->name = scn_copy(name.c_str());
  // The number is taken after the checks, so a rejected line uses none up: with next_group at 3,
  // this group becomes 3 and the counter 4.
  g->number = static_cast<uint32_t>(tm_control_struct.next_group++);
  g->pin_count = count;
  g->pins = pins;
  *r.group_tail = g;
  r.group_tail = &g->next;
}

// Any level word other than SAFE or SUPPRESS is taken as UNSAFE, so the caller must pass one of
// the three.
void scn_read_override(scn_reader& r, const char* level_word, const std::string& source, const char* rest) {
  const std::string level_name = upper(level_word);
  uint8_t level = is(level_name, "SAFE")       ? SCAN_LEVEL_SAFE
                  : is(level_name, "SUPPRESS") ? SCAN_LEVEL_SUPPRESS
                                               : SCAN_LEVEL_UNSAFE;
  bool any_source = false;
  int src = 0;
  if (source[0] == '*' && level != SCAN_LEVEL_UNSAFE) {
    any_source = true;
  } else if (source == "\\(null)" || source == "(null)") {
    // src stays 0, the source walk_back passes to override_level for a finding without a source
    // element. SAFE replaces even UNSAFE here, so the unsafe lists below are not touched.
    level = SCAN_LEVEL_SAFE;  // a path finding has no source element
  } else if ((src = element_of(source)) == 0) {
    return r.err(21676, "Scn file %s source element '%s' not defined.\nLine number %d of file %s.", level_name.c_str(),
                 source.c_str(), r.line_num, r.file);
  }
  const char* p = rest;
  std::string rule_word;
  if (get_token(&p, rule_word, 0) == 0)
    return r.err(21677, "Missing data in scn file %s design rule.\nLine number %d of file %s.", level_name.c_str(),
                 r.line_num, r.file);
  int16_t rule = 0;
  if (is(rule_word, "EL")) rule = SCAN_RULE_EL;
  else if (is(rule_word, "CK") || is(rule_word, "CLK")) rule = SCAN_RULE_CLK;
  else if (is(rule_word, "SET")) rule = SCAN_RULE_SET;
  else if (is(rule_word, "CLR")) rule = SCAN_RULE_CLR;
  else
    return r.err(21678, "Scn file invalid design rule error type %s.\nLine number %d of file %s.", rule_word.c_str(),
                 r.line_num, r.file);

  int target = 0;       // the override's target
  // A "*" source gets past the next step for rule EL alone; for the pin rules, `any` can then be
  // set by the target.
  bool any = any_source;
  int unsafe_el = 0;    // the storage element an UNSAFE line names
  std::string unsafe_name;
  // EL concerns the source itself, so no target is read. The source must be a latch, because
  // check_scan_design_rules looks up EL overrides for DLATCH elements alone.
  if (rule == SCAN_RULE_EL) {
    if (!any_source && sim_get_el_primitive_type(src) != DLATCH)
      return r.err(21679, "Scn file source element for error type %s is not a %s.\nLine number %d of file %s.",
                   rule_word.c_str(), xpt_comp_type_name(DLATCH), r.line_num, r.file);
    unsafe_el = src;
    unsafe_name = source;
  } else {
    // override_level compares the source exactly and applies `any` to the target, so a "*" source
    // could not be matched for a pin rule.
    if (any_source)
      return r.err(21680, "Scn file invalid source element '*' for error type %s.\nLine number %d of file %s.",
                   rule_word.c_str(), r.line_num, r.file);
    std::string tok;
    if (get_token(&p, tok, 1) == 0)
      return r.err(21681, "Missing data in scn design rule.\nLine number %d of file %s.", r.line_num, r.file);
    // "SAFE ff1 CLK *" ends with source ff1, target 0 and any 1, which covers every clock target
    // of ff1. On an UNSAFE line "*" is looked up as a name, since one particular element has to be
    // marked.
    if (tok[0] == '*' && level != SCAN_LEVEL_UNSAFE) {
      any = true;
    } else if ((target = element_of(tok)) == 0) {
      return r.err(21682, "Scn file design rule target element '%s' not defined.\nLine number %d of file %s.",
                   tok.c_str(), r.line_num, r.file);
    }
    unsafe_el = target;
    unsafe_name = tok;
  }
  if (level == SCAN_LEVEL_UNSAFE) {
    if (!sim_el_has_state(unsafe_el))
      return r.err(21683, "Scn file UNSAFE target element '%s' is not a storage element.\nLine number %d of file %s.",
                   unsafe_name.c_str(), r.line_num, r.file);
    // EL and CLK share a list, while SET and CLR have their own.
    num_descr** list = rule == SCAN_RULE_SET   ? &pscan_struct.unsafe_set
                       : rule == SCAN_RULE_CLR ? &pscan_struct.unsafe_clr
                                               : &pscan_struct.unsafe_el_clk;
    // Membership in unsafe_el_clk also covers set and clear: an element already there is not added
    // to unsafe_set. The other way round it is added to both. The override record below is made in
    // either case.
    if (sim_get_num_descr_entry(unsafe_el, pscan_struct.unsafe_el_clk) == nullptr &&
        sim_get_num_descr_entry(unsafe_el, *list) == nullptr)
      sim_add_num_descr_at_head(unsafe_el, list);
  }
  auto* o = static_cast<scan_override*>(m_alloc(sizeof(scan_override)));
  o->source = src;
  o->target = target;
  o->rule = rule;
  o->any = any ? 1 : 0;
  // The checks use the highest matching level (UNSAFE 3, SAFE 2, SUPPRESS 1), so the order of
  // override lines in the file does not change the outcome.
  o->level = level;
  *r.override_tail = o;
  r.override_tail = &o->next;
}

// The chain is created first and filled while parsing. This function owns it until it is linked at
// the end, so each early exit has to go through `reject`.
void scn_read_chain(scn_reader& r, const std::string& name, const char* rest) {
  scan_chain* chain = sim_new_scan_chain(name.c_str(), SCAN_CHAIN_UNTYPED);
  // Formats passed here must take the chain name, line number and file name in that order. The
  // chain is freed on return, so the caller must leave at once.
  auto reject = [&](int number, const char* format) {
    r.err(number, format, name.c_str(), r.line_num, r.file);
    sim_free_scan_chain_list(chain);
  };
  static const char* const kPinHelp = "\nExpecting 'DATA_IN|CLOCK|CONTROL|DATA_OUT [0|1] net_name'.";
  const char* p = rest;
  std::string tok;
  if (get_token(&p, tok, 0) != 0 && (is(tok, "MD") || is(tok, "MUX_DATA"))) chain->type = SCAN_CHAIN_MD;
  else if (!tok.empty() && is(tok, "MSCD")) chain->type = SCAN_CHAIN_MSCD;
  else
    return reject(21685,
                  "Scn file SCN_CHAIN %s scan type not found.\nCurrently, the scan type can only be 'MD' for "
                  "multiplexed-data, or\n'MSCD' for mux sync clk and  data.\nLine number %d of file %s.");
  // Clearing keeps the scan type word from being tested as the enable value should get_token leave
  // tok unchanged at the end of the line; its result is not checked here.
  tok.clear();
  get_token(&p, tok, 1);
  const int mode_value = scn_zero_one(tok);
  if (mode_value < 0)
    return reject(21686, "Scn file SCN_CHAIN %s scan enable 0 or 1 not found.\nLine number %d of file %s.");
  const int mode_net = parse_object(&p, SIM_SYM_NET, nullptr);
  if (mode_net <= 0)
    return reject(21687, "Scn file SCN_CHAIN %s scan mode enable pin name not found.\nLine number %d of file %s.");
  // The list is still empty, so no conflict is possible and the result can be ignored. A later
  // CONTROL on this net with the other value is caught in the loop.
  add_pin(&chain->controls, mode_net, mode_value);

  // These texts become part of a printf format, so kPinHelp must not contain a percent sign.
  const std::string not_found = std::string("Scn file SCN_CHAIN %s net_name not found.") + kPinHelp +
                                "\nLine number %d of file %s.";
  const std::string unexpected = std::string("Scn file SCN_CHAIN %s unexpected data.") + kPinHelp +
                                 "\nLine number %d of file %s.";
  // Each round takes a pin type, an optional value and a net, as in "CLOCK 0 ck DATA_IN si
  // DATA_OUT 1 so".
  while (get_token(&p, tok, 0) != 0) {
    const bool data_in = is(tok, "DATA_IN"), clock = is(tok, "CLOCK"), control = is(tok, "CONTROL"),
               data_out = is(tok, "DATA_OUT");
    if (!data_in && !clock && !control && !data_out)
      return reject(21688, (std::string("Scn file SCN_CHAIN %s pin type not found.") + kPinHelp +
                            "\nLine number %d of file %s.")
                               .c_str());
    int value = 1;
    // q reads ahead while p stays put; p moves to q when the word proves to be a value. Otherwise
    // parse_object reads the same word again as the net.
    const char* q = p;
    std::string word;
    if (get_token(&q, word, 1) == 0) return reject(21689, not_found.c_str());
    // "0" and "1" are values; a state name ("a0", "a1") is the pin's value
    // only when a net follows it, else it is the net of that name.
    std::string next;
    // A second look-ahead, never copied back to p. In "CONTROL a1 n5" a1 is the value for net n5;
    // in "CONTROL a1 DATA_OUT so" a pin type follows, so a1 is the net and the value stays 1.
    const char* after = q;
    const bool net_follows = word == "0" || word == "1" ||
                             (get_token(&after, next, 1) != 0 && !is(next, "DATA_IN") && !is(next, "CLOCK") &&
                              !is(next, "CONTROL") && !is(next, "DATA_OUT"));
    if (const int v = scn_zero_one(word); v >= 0 && net_follows) {
      value = v;
      p = q;
    }
    const int net = parse_object(&p, SIM_SYM_NET, nullptr);
    if (net < 0) return reject(21689, not_found.c_str());
    // A chain has one data input and one data output, and 0 in the field means not yet given.
    if (net == 0 || (data_in && chain->data_in != 0) || (data_out && chain->data_out != 0))
      return reject(21690, unexpected.c_str());
    if (data_in) {
      chain->data_in = net;
    } else if (data_out) {
      chain->data_out = net;
      chain->data_out_polarity = value;
    } else if (!add_pin(clock ? &chain->clocks : &chain->controls, net, value)) {
      // Unlike the other errors this one does not drop the chain: the first value stays, parsing
      // goes on and the chain is still linked, with the error flag set.
      r.err(21697, "Scn file scan chain controls specified more than once.\nLine number %d of file %s.", r.line_num,
            r.file);
    }
  }
  // This must run before linking, or the chain would find its own name. Names differing just in
  // case count as equal.
  for (const scan_chain* c = pscan_struct.chains; c != nullptr; c = c->next)
    if (xpt_strcaseeq(c->name.c_str(), chain->name.c_str()))
      return reject(21691, "Scn file SCN_CHAIN %s specified more than once.\nLine number %d of file %s.");
  *r.chain_tail = chain;
  r.chain_tail = &chain->next;
}

void scn_read_chain_cell(scn_reader& r, const std::string& chain_name, const char* rest) {
  const char* p = rest;
  std::string tok;
  // Kept so that a line without a polarity can be read again from its first word.
  const char* before = p;
  if (get_token(&p, tok, 1) == 0)
    return r.err(21692, "Scn file SCN_CHAIN_EL %s 0|1 or element name not found.\nLine number %d of file %s.",
                 chain_name.c_str(), r.line_num, r.file);
  // "0" and "1" are polarities; a state name ("a0", "a1") is the polarity
  // only when an element follows it, else it is the element of that name.
  std::string next;
  const char* after = p;
  // "0" and "1" skip the look-ahead, so a lone "0" is a polarity and then fails for lack of an
  // element. "a1 ff3" gives polarity 1 and ff3, while a lone "a1" gives the element a1 with the
  // default polarity 1.
  int polarity = tok == "0" || tok == "1" || get_token(&after, next, 1) != 0 ? scn_zero_one(tok) : -1;
  if (polarity < 0) {
    polarity = 1;
    p = before;
  }
  std::string name;
  // A result of 0 is no error yet: the name may be an instance, which scn_resolve_scan_element
  // settles from the text.
  const int sym_el = parse_object(&p, SIM_SYM_ELEMENT, &name);
  if (sym_el < 0)
    return r.err(21693, "Scn file SCN_CHAIN_EL %s element name not found.\nLine number %d of file %s.",
                 chain_name.c_str(), r.line_num, r.file);
  bool instance = false;
  const int el = scn_resolve_scan_element(name.c_str(), sym_el, &instance);
  if (el == 0)
    return r.err(21695, "Scn file SCN_CHAIN_EL entry '%s'. Element must be a ff or a latch.\n    Line number %d.",
                 name.c_str(), r.line_num);
  if (el == -1)
    return r.err(21694, "Scn file SCN_CHAIN_EL entry '%s'. No scan component found.\nLine number %d.", name.c_str(),
                 r.line_num);
  if (el == -2)
    return r.err(21694,
                 "Scn file SCN_CHAIN_EL entry '%s' contains multiple potential scan components.\nLine number %d.",
                 name.c_str(), r.line_num);
  // The returns above leave el positive, so it can index the flags. The flags are not kept per
  // chain: an element already pending for one chain is refused for another as well.
  if (r.pending_el[static_cast<size_t>(el)])
    return r.err(21696, "Scn file SCN_CHAIN_EL %s specified more than once.\nLine number %d of file %s.",
                 sim_get_el_name(el), r.line_num, r.file);
  r.pending_el[static_cast<size_t>(el)] = 1;
  // Created with new and not m_alloc because chain_name is a string object that must be
  // constructed. The cell records its chain by name, and this reader does not check that such a
  // chain exists.
  auto* cell = new scan_chain_cell;
  cell->element = el;
  cell->from_file = 1;
  cell->chain_name = chain_name;
  cell->polarity = polarity;
  *r.cell_tail = cell;
  r.cell_tail = &cell->next;
}
