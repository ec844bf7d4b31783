// The post-simulation command group: registration, the advice settings,
// the user constraints (noscan, notmi, noobs), the scan-rule report and
// the unsensitized-fault list.
#include <regex.h>

#include <cstdio>
#include <string>

#include "duve/duve_advice.h"
#include "duve/duve_advisor.h"
#include "duve/duve_data.h"
#include "duve/duve_outfile.h"
#include "duve/duve_pattern.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_symtab.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_fltio.h"
#include "lib/xpt/xpt_prim_names.h"
#include "lib/xpt/xpt_wild.h"
#include "sim/control/sim_messages.h"
#include "sim/control/sim_options.h"
#include "sim/control/sim_startup.h"
#include "sim/kernel/sim_cmd_args.h"
#include "sim/kernel/sim_cmd_table.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/stimulus/sim_run.h"

// Registers the post-simulation commands and implements the settings, constraints, scan-rule
// report and unsensitized-fault list. The setting commands share one parser and store into the
// globals below. noscan sets a flag in the storage records, and notmi and noobs set flags in the
// net records; the advice and scan commands work on the same tables. scanruleviolation selects
// elements and leaves the printing to print_violation. unsensoutflt compares each element's open
// faults with those observed at its output net and writes the rest as a fault file.
// initialize_postatg ties the commands to their names and help texts.
int init_vector_count = 0;
int max_tpo = 256;
// Kept at 1 or more by pertpo_cmd, while the other settings here accept 0.
int per_tpo = 2;
int scan_percent = 10;
int max_tmi = 15;

void simulate_cmd(char* args);  // duve_simulate.cpp

namespace {

// Only faults with one of these three status values can enter the unsensitized list.
bool is_open_status(int s) { return s == 0 || s == 4 || s == 9; }

// ---- settings ----

void setting(char* args, int* value, int minimum, int maximum, int number, const char* bad, const char* shown) {
  // Without an argument the current value is just shown. A rejected value gives a message and
  // leaves the old one in place, which is then shown: "scanpercent 120" reports the error and
  // prints 10 if 10 was set. The text in bad must take the token as %s, and shown must take the
  // value as %d.
  if (args != nullptr) {
    const char* cursor = args;
    std::string token;
    if (get_token(&cursor, token, 0) > 0) {
      int error = 0;
      const int v = sim_get_token_int(token.c_str(), &error, 10);
      // The error flag covers text that is not a number, the bounds cover numbers out of range.
      // The target is written only after both tests pass.
      if (error || v < minimum || v > maximum) sim_xpt_err(2, number, bad, token.c_str());
      else *value = v;
    }
  }
  std::fprintf(sim_stdout, shown, *value);
}

void init_vector_num_cmd(char* args) {
  // The upper bound is the largest 32-bit int, so in practice only the lower bound limits the
  // value.
  setting(args, &init_vector_count, 0, 0x7fffffff, 60241,
          "The initialization vector number '%s' must be a non-negative integer.",
          "\nInitialization vector number is %d.\n\n");
}
void maxtpo_cmd(char* args) {
  setting(args, &max_tpo, 0, 0x7fffffff, 60226, "The maximum number of tpo's '%s' must be a non-negative integer.",
          "\nThe maximum number of observation points is %d.\n\n");
}
void pertpo_cmd(char* args) {
  setting(args, &per_tpo, 1, 0x7fffffff, 60227, "The pertpo value '%s' must be an integer greater than 0.",
          "\nThe minimum number of faults per observation point is %d.\n\n");
}
void scanpercent_cmd(char* args) {
  // Both texts are used as format strings, so a literal percent sign has to be doubled.
  setting(args, &scan_percent, 0, 100, 60228, "The scan percentage '%s' must be an integer between 0%% and 100%%.",
          "\nThe percentage of flipflops scannable is %d%%.\n\n");
}
void maxtmi_cmd(char* args) {
  setting(args, &max_tmi, 0, 0x7fffffff, 60229, "The maximum number of tmi's '%s' must be a non-negative integer.",
          "\nThe maximum number of test mode inputs is %d.\n\n");
}

// ---- user constraints ----

void noscan_cmd(char* args) {
  if (args == nullptr) return;
  const char* cursor = args;
  std::string token;
  while (get_token(&cursor, token, 1) > 0) {
    // A pattern silently passes over elements that have no storage record; a plain name that is
    // not a flip-flop or latch gets a message.
    if (xpt_is_wild(token.c_str())) {
      name_pattern p(token);
      if (!p.ok()) {
        sim_xpt_err(3, 60208, "Error in regular expression : %s.\nInput %s ignored.", p.expression().c_str(),
                    token.c_str());
        // Only this token is dropped; the remaining ones are still handled.
        continue;
      }
      for (int e = 1; e <= element_count; ++e) {
        dft_storage_rec* s = dft_storage_of(e);
        if (s == nullptr || !p.match(sim_get_el_name(e))) continue;
        // An element already in the scan list cannot be excluded any more. It is reported and its
        // flags stay unchanged.
        if (s->flags & DFT_SE_IN_SCAN_LIST)
          sim_xpt_err(2, 60209, "Element %s is already in the scan list.", sim_get_esc_el_name(e));
        else s->flags |= DFT_SE_NOSCAN;
      }
      continue;
    }
    const int e = sim_lookup_el_num(token.c_str());
    if (e <= 0) {
      sim_xpt_err(2, 60211, "Invalid input %s\n", token.c_str());
      continue;
    }
    dft_storage_rec* s = dft_storage_of(e);
    if (s == nullptr) sim_xpt_err(2, 60212, "Invalid input.\nElement %s is not a flipflop or a latch.\n", token.c_str());
    else if (s->flags & DFT_SE_IN_SCAN_LIST)
      sim_xpt_err(2, 60213, "Element %s is already in the scan list.", sim_get_esc_el_name(e));
    else s->flags |= DFT_SE_NOSCAN;
  }
}

// What differs between notmi and noobs. forbidden_when is the bit that shows the net is already in
// the use to be ruled out, flag is the bit that rules it out, and already is a format string that
// takes the net name.
struct net_constraint {
  uint8_t forbidden_when, flag;
  int wild_msg, plain_msg, regex_msg, not_found_msg, no_net_msg;
  const char* already;
};

// Common body of notmi and noobs. Each token is handled by itself, so a bad pattern or an unknown
// name does not stop the ones after it.
void net_constraint_cmd(char* args, const net_constraint& c) {
  if (args == nullptr) return;
  const char* cursor = args;
  std::string token;
  // The caller passes the message number, since a conflict found through a pattern and one found
  // through a plain name are reported under different numbers.
  auto apply = [&](int n, int msg) {
    dft_net_rec& r = net_data[static_cast<size_t>(n)];
    if (r.flags & c.forbidden_when) sim_xpt_err(2, msg, c.already, sim_get_esc_net_name(n));
    else r.flags |= c.flag;
  };
  while (get_token(&cursor, token, 1) > 0) {
    if (xpt_is_wild(token.c_str())) {
      name_pattern p(token);
      if (!p.ok()) {
        sim_xpt_err(3, c.regex_msg, "Error in regular expression : %s.\nInput %s ignored.", p.expression().c_str(),
                    token.c_str());
        continue;
      }
      // Net numbers start at 1, and net 0 stands for no net, so it is left out.
      for (int n = 1; n <= net_count; ++n)
        if (p.match(sim_get_net_name(n))) apply(n, c.wild_msg);
      continue;
    }
    // The name must first exist as a net symbol (kind 9). The number is then checked against 1 to
    // net_count because apply uses it directly as an index into net_data.
    sim_symbol* sym = sim_lookup_target_type(token.c_str(), 9);
    if (sym == nullptr) {
      sim_xpt_err(2, c.not_found_msg, "Invalid input %s.\n", token.c_str());
      continue;
    }
    const int n = sim_lookup_net_num(token.c_str());
    if (n <= 0 || n > net_count) {
      sim_xpt_err(2, c.no_net_msg, "Invalid input %s.\n", token.c_str());
      continue;
    }
    apply(n, c.plain_msg);
  }
}

void notmi_cmd(char* args) {
  // The initializer is positional. For notmi, 60215 reports a conflict from a pattern, 60219 one
  // from a plain name, 60214 a bad expression, 60217 an unknown name and 60218 a number out of
  // range.
  net_constraint_cmd(args, net_constraint{DFT_NET_TMI, DFT_NET_NO_TMI, 60215, 60219, 60214, 60217, 60218,
                                          "Net %s is already connected to a test mode input."});
}
void noobs_cmd(char* args) {
  net_constraint_cmd(args, net_constraint{DFT_NET_OBS_POINT, DFT_NET_NO_OBS, 60221, 60225, 60220, 60223, 60224,
                                          "Net %s is already tied to a test point output."});
}

// ---- scan-rule report ----

const char* pin_word(int pin) { return pin == 1 ? "CLK" : pin == 2 ? "SET" : pin == 3 ? "CLR" : ""; }

// Gives the blanks after a name so that the next column starts at the same place. A short name is
// printed in a field of 14, and 15 more make 29; a name of 20 characters gets 9, again 29. From 29
// characters on there is no padding.
int pad_for(const std::string& name) {
  if (name.size() < 15) return 15;
  const int p = 29 - static_cast<int>(name.size());
  return p < 0 ? 0 : p;
}

// Prints one row with the source element, the pin word and the target element. A null pin_text
// takes the word from the pin number, which is empty for numbers other than 1 to 3.
void print_source_target(int source, int pin, int target, const char* pin_text) {
  const std::string left = sim_get_esc_el_name(source);
  std::fprintf(sim_stdout, " %14s%*s  %s", left.c_str(), pad_for(left), "", pin_text != nullptr ? pin_text : pin_word(pin));
  const std::string right = sim_get_esc_el_name(target);
  std::fprintf(sim_stdout, "     %13s\n\n", right.c_str());
}

bool interrupted() {
  // The flag is cleared as it is read, so one interrupt ends one command and does not also stop
  // the next.
  if (!sim_interrupt_trapped_flag) return false;
  sim_interrupt_trapped_flag = 0;
  std::fprintf(sim_stdout, "\nCommand interrupted.\n\n");
  return true;
}

void scanruleviolation_cmd(char* args) {
  // The running number goes on across all patterns of one command. Elements given by plain name
  // are printed without a number.
  int running = 0;
  auto report = [&](int e) {
    std::fprintf(sim_stdout, "\n%d. ", ++running);
    print_violation(e);
  };
  const char* cursor = args != nullptr ? args : "";
  std::string token;
  if (get_token(&cursor, token, 1) == 0) {
    for (int s = 0; s < storage_count; ++s) {
      if (interrupted()) return;
      const dft_storage_rec& r = storage_data[static_cast<size_t>(s)];
      // Elements excluded by noscan are left out only in this full listing; asked for by name or
      // pattern, they are reported.
      if (!(r.flags & DFT_SE_NOSCAN)) report(r.element);
    }
    return;
  }
  // A continue in this loop jumps to its condition, which reads the next token, so a bad pattern
  // cannot cause an endless loop.
  do {
    if (xpt_is_wild(token.c_str())) {
      name_pattern p(token);
      if (!p.ok()) {
        sim_xpt_err(3, 60230, "Error in regular expression : %s.\nInput %s ignored.", p.expression().c_str(),
                    token.c_str());
        continue;
      }
      for (int e = 1; e <= element_count; ++e) {
        // Checked for each element, so a long listing can be stopped between two reports.
        if (interrupted()) return;
        if (dft_storage_of(e) != nullptr && p.match(sim_get_el_name(e))) report(e);
      }
      continue;
    }
    const int e = sim_lookup_el_num(token.c_str());
    if (e <= 0) sim_xpt_err(2, 60232, "Invalid input %s.\n", token.c_str());
    else if (dft_storage_of(e) == nullptr) sim_xpt_err(2, 60233, "Element %s is not a flipflop or latch.\n", token.c_str());
    else {
      std::fprintf(sim_stdout, "\n");
      print_violation(e);
    }
  } while (get_token(&cursor, token, 1) > 0);
}

// ---- unsensitized faults ----

void unsensoutflt_cmd(char*) {
  if (!post_atg) {
    sim_xpt_err(0, 60235, "This is not a post-simulation call. Advice is not available.\n");
    return;
  }
  // Without simulated vectors nothing has been observed and each open fault would be listed, so
  // the command ends without a file.
  if (dft_vector_count == 0) return;
  std::vector<xpt_flt_rec> recs;
  for (int e = 1; e <= element_count; ++e) {
    const sim_el& el = el_array[e];
    if (el.faults == nullptr) continue;
    const int out = sim_get_el_out_net_num(e);
    // An element without an output net has no record to look in, so all its open faults are
    // listed.
    const dft_net_rec* r = out > 0 ? &net_data[static_cast<size_t>(out)] : nullptr;
    for (int i = el.fault_count - 1; i >= 0; --i) {
      const fault_origin& o = el.faults[i];
      if (!is_open_status(o.status)) continue;
      // A fault counts as seen when its id was observed at the output net of its own element. The
      // set is used when the record has one, otherwise the list is searched.
      bool seen = false;
      if (r != nullptr) {
        if (r->observed_set != nullptr) seen = r->observed_set->count(o.id) != 0;
        else
          for (fault_id f : r->observed) seen = seen || f == o.id;
      }
      if (seen) continue;
      xpt_flt_rec rec{};
      rec.element = e;
      rec.pin = o.pin;
      rec.type = o.stuck_at ? 1 : 0;
      // Statuses 4 and 9 are also written as 0; the help text promises that the listed faults
      // appear as undetected.
      rec.status = 0;
      rec.weight = o.weight;
      rec.text = o.text;
      recs.push_back(rec);
    }
  }
  const std::string name = std::string(out_modelname) + ".unsens.out.flt";
  // With nothing to list, no file is opened, so a file of that name from an earlier run stays as
  // it was.
  if (recs.empty()) {
    std::fprintf(sim_stdout, "No unsensitized faults. Did not write %s file.\n", name.c_str());
    return;
  }
  dft_out_file f;
  if (!f.open(name)) {
    sim_xpt_err(3, 60245, "Cannot open output file %s.", name.c_str());
    return;
  }
  std::fprintf(sim_stdout, "Writing %s file.\n", name.c_str());
  // The words are passed as char*, which a string literal does not convert to in C++, hence the
  // local array.
  char kyp[] = "KYP";
  char* words[] = {kyp};
  xpt_put_flt_topline(f.stream(), 1, words);
  // The header states the number of records, so it must be written from the same vector as the
  // body.
  xpt_put_flt_header(f.stream(), static_cast<int>(recs.size()));
  if (xpt_put_flt(f.stream(), recs.data(), static_cast<int>(recs.size())) != static_cast<int>(recs.size()))
    f.printf("%s", "");  // the writer reported a bad record; commit below still checks the stream
  // The file gets its final name only here. A failed write, close or rename is reported and leaves
  // no new file behind.
  if (!f.commit()) sim_xpt_err(3, 60245, "Cannot open output file %s.", name.c_str());
}

constexpr const char* kSimulateHelp =
    "Simulate existing vectors.\n\nWhen used with an integer 'n', the circuit will be simulated for 'n' vectors.\n\n"
    "When the 'simulate' command is used without a vector count, simulation\nwill continue until all the vectors have "
    "been simulated.";
// The abbreviations are the words that print_violation prints for the flag bits, so the two lists
// have to be changed together.
constexpr const char* kScanRuleHelp =
    "Examine whether an element is scannable.\n\nIf an argument is used, example 'scanruleviolation <element_name>',\n"
    "show scan rule violations for that element.\nIf no argument is used, show scan rule violations for all flipflops "
    "and\nlatches except those that have been excluded with the 'noscan' cmd.\n\nWild cards can be used in the element "
    "name.\n\nAbbreviations used for rule violations are :\nEL      - This element is a latch.\nECKTGT  - The "
    "clock/enable pin of this element is driven through\n          combinational logic by the output of a state "
    "element.\nESETTGT - The set pin of this element is driven through combinational\n          logic by the output of "
    "a state element.\nECLRTGT - The clear pin of this element is driven through combinational\n          logic by the "
    "output of a state element.\nESRCCK  - This element drives through combinational logic the\n          clock/enable "
    "pin of a state element.\nESRCSET - This element drives through combinational logic the set pin\n          of a "
    "state element.\nESRCCLR - This element drives through combinational logic the clear pin\n          of a state "
    "element.\nWSRCTSE - This element drives through combinational logic the control\n          pin of a tri-state "
    "element.";
constexpr const char* kInitVecHelp =
    "Set/show the initialization vector number.\n\nUntil the vector count reaches this value, fault effect statistics "
    "will\nnot be gathered. Nets which go to an X logic value after this vector number\nwill be disqualified from being "
    "candidates for observation points.\n\nIf a '<model>.pat' file (written by ATG) is available, VEZI will\npick up "
    "the initialization vector number from the '<model>.pat' file.\n\nOtherwise, the default is 0. If the "
    "initialization vector number is 0,\nthere is no disqualification of nets for observation points.";
// The default is spelled out in the text and does not follow scan_percent. The same holds for the
// help of maxtmi, pertpo and maxtpo, so a new initial value needs a new text as well.
constexpr const char* kScanPercentHelp =
    "Set/show the percentage of flipflops advised.\nThis determines the percentage of the total number\nof flipflops in "
    "the circuit that VEZI will choose\nfor scan in the 'advice' cmd.\nDefault is 10%.";
constexpr const char* kMaxTmiHelp =
    "Set/show the maximum number of test mode inputs.\nThis is the maximum number of test mode inputs that VEZI will "
    "advise.\nDefault is 15.";
constexpr const char* kPerTpoHelp =
    "Set/show the minimum visible faults per tpo.\nThis is the minimum number of additional faults that should be\n"
    "visible at an observation point for it to appear in VEZI's advice.\nDefault is 2.";
constexpr const char* kMaxTpoHelp =
    "Set/show the maximum number of observation points.\nThis is the maximum number of test point outputs that VEZI "
    "will advise.\nDefault is 256.";
constexpr const char* kNoscanHelp =
    "Specify flipflops and latches that can't be scanned.\n\nWild cards can be used in the element names input to "
    "this command.\n\nThese state elements are not considered as candidates for scan. This is\nin addition to the "
    "state elements which violate the design rule checker.";
constexpr const char* kNotmiHelp =
    "Specify nets where a test mode input can't be added.\n\nWild cards can be used in the net names input to this "
    "command.";
constexpr const char* kNoobsHelp =
    "Specify nets that can't be observed at a test point.\n\nWild cards can be used in the net names input to this "
    "command.";
constexpr const char* kUnsensHelp =
    "Print list of uncontrollable (unsensitized) faults.\nWrite an output fault file '<model>.unsens.out.flt' which\n"
    "can ultimately be used via nlview to visualize uncontrollable\nregions in the circuit. All the faults so "
    "identified are listed\nas UNDETECTED";
constexpr const char* kLevelizeHelp =
    "Create a feed forward circuit by adding scan.\nThis is done by adding elements to the scan path until there is "
    "no\nsequential feedback. The '<model>.level.scn' file is written.\nOnly scannable elements are used. Elements "
    "which are good\ncandidates but which violate scan rules are not used. Comments\non such cases will be found in "
    "the '<model>.level.scn.err' file.";
constexpr const char* kAutolevelizeHelp =
    "Create a feed forward circuit by adding scan.\nThis is done by adding elements to the scan path until there is "
    "no\nsequential feedback. The '<model>.autolevel.scn' file is written.\nAll state elements except those specified "
    "by the user through\nthe 'noscan' cmd are considered as scannable. Appropriate override\nsyntax is also written "
    "into the '<model>.autolevel.scn' file.";
constexpr const char* kRemainderHelp =
    "Full scan except elements with user constraints.\nAll state elements except those specified by the user "
    "through\nthe 'noscan' cmd are written to the '<model>.remainder.scn' file.\nAppropriate override syntax is also "
    "written into the file.";

}  // namespace

// Prints a summary sentence built from the element's flags and then one row for each of its
// violation records that is not filtered out by level. Elements without a storage record print
// nothing.
void print_violation(int el) {
  const dft_storage_rec* s = dft_storage_of(el);
  if (s == nullptr) return;
  const uint16_t f = s->flags;
  // The type name may be null, and building a std::string from a null pointer is undefined, so an
  // empty string takes its place.
  const std::string type = xpt_comp_type_name(el_array[el].type) ? xpt_comp_type_name(el_array[el].type) : "";
  const std::string name = sim_get_esc_el_name(el);
  // Each word brings its own leading blank, so absent flags leave no gap: with the EL and WSRCTSE
  // bits set the sentence ends in "violates scan rules EL WSRCTSE."
  auto w = [&](uint16_t bit, const char* word) { return (f & bit) ? word : ""; };
  // Exactly one of four sentences is printed. Rule violations come first and then name the user
  // constraint too; the constraint alone, no finding at all and the mere warning follow.
  if (f & DFT_SE_VIOLATES)
    std::fprintf(sim_stdout, "%s element %s violates scan rules%s%s%s%s%s%s%s%s%s.\n\n", type.c_str(), name.c_str(),
                 w(DFT_SE_EL, " EL"), w(DFT_SE_ECKTGT, " ECKTGT"), w(DFT_SE_ESETTGT, " ESETTGT"),
                 w(DFT_SE_ECLRTGT, " ECLRTGT"), w(DFT_SE_ESRCCK, " ESRCCK"), w(DFT_SE_ESRCSET, " ESRCSET"),
                 w(DFT_SE_ESRCCLR, " ESRCCLR"), w(DFT_SE_NOSCAN, " USER_CONSTRAINT"), w(DFT_SE_WSRCTSE, " WSRCTSE"));
  else if (f & DFT_SE_NOSCAN)
    std::fprintf(sim_stdout, "%s element %s violates USER_CONSTRAINT%s.\n\n", type.c_str(), name.c_str(),
                 w(DFT_SE_WSRCTSE, " WSRCTSE"));
  else if (!(f & DFT_SE_WSRCTSE))
    std::fprintf(sim_stdout, "%s element %s does not violate any scan rule.\n\n", type.c_str(), name.c_str());
  else
    std::fprintf(sim_stdout, "%s element %s causes a scan rule warning WSRCTSE but no violation.\n\n", type.c_str(),
                 name.c_str());
  if (f & 0xff) {
    std::fprintf(sim_stdout, "%10sSOURCE%14sRULE/PIN%10sTARGET\n", " ", " ", " ");
    std::fprintf(sim_stdout, "%10s------%14s--------%10s------\n\n", " ", " ", " ");
  }
  // The records form a linked list per storage element, found through the storage index and not
  // the element number.
  for (const scan_rule_viol* r = scan_rule_violations[static_cast<size_t>(element_data[el].storage_index)]; r != nullptr;
       r = r->next) {
    switch (r->kind) {
      case SCAN_VIOL_LATCH: {
        // Of the latch records only those of level 0 are printed.
        if (r->level != 0) break;
        const std::string left = sim_get_esc_el_name(r->element);
        std::fprintf(sim_stdout, " %14s%*s   EL\n\n", left.c_str(), pad_for(left), "");
        break;
      }
      case SCAN_VIOL_DRIVEN:
        // The filter depends on the pin: a level 1 record is printed for pin 1 but dropped for
        // pins 2 and 3, and level 2 is dropped for all three.
        if (r->pin_code == 1 && r->level == 2) break;
        if ((r->pin_code == 2 || r->pin_code == 3) && (r->level == 1 || r->level == 2)) break;
        // Here the other element is the source and the reported one the target; in the next case
        // the roles are swapped.
        print_source_target(r->other, r->pin_code, r->element, nullptr);
        break;
      case SCAN_VIOL_DRIVES:
        if (r->level == 2 || r->level == 3) break;
        print_source_target(r->element, r->pin_code, r->other, nullptr);
        break;
      case SCAN_VIOL_TRISTATE: {
        const std::string left = sim_get_esc_el_name(r->element);
        std::fprintf(sim_stdout, " %14s%*s  %s", left.c_str(), pad_for(left), "", "TSE");
        // A tri-state record never makes the element unscannable by itself, so its row is marked
        // as a warning.
        std::fprintf(sim_stdout, "     %13s -- warning only\n\n", sim_get_el_name(r->other));
        break;
      }
      default:
        sim_xpt_err(4, 60234, "Unreachable code. Error.\n");
    }
  }
}

// Adds the commands to the command table. Those that belong to the advisor are added only when
// kyp_duve_flag is set; the scan-rule report and the scan selection commands are available either
// way.
void initialize_postatg() {
  const bool advisor = kyp_duve_flag != 0;
  if (advisor) {
    add_com("simulate", 0, simulate_cmd, kSimulateHelp);
    add_com_alias("run", "simulate", 0, 0);
  }
  add_com("scanruleviolation", 16, scanruleviolation_cmd, kScanRuleHelp);
  if (advisor) {
    add_com("init_vector_num", 16, init_vector_num_cmd, kInitVecHelp);
    add_com("scanpercent", 16, scanpercent_cmd, kScanPercentHelp);
    add_com("maxtmi", 16, maxtmi_cmd, kMaxTmiHelp);
    add_com("pertpo", 16, pertpo_cmd, kPerTpoHelp);
    add_com("maxtpo", 16, maxtpo_cmd, kMaxTpoHelp);
  }
  // Usable without the advisor because modulescan_cmd needs no simulation: without vector data it
  // clears its marks and still chooses elements.
  add_com("modulescan", 16, modulescan_cmd, modulescan_help);
  add_com("noscan", 16, noscan_cmd, kNoscanHelp);
  // Unlike noscan, whose flag the scan-rule report and modulescan also read, these two constraints
  // are offered only with the advisor.
  if (advisor) {
    add_com("notmi", 16, notmi_cmd, kNotmiHelp);
    add_com("noobs", 16, noobs_cmd, kNoobsHelp);
  }
  add_com("fullscanremainder", 16, fullscanremainder_cmd, kRemainderHelp);
  add_com("autolevelize", 16, autolevelize_cmd, kAutolevelizeHelp);
  add_com("levelize", 16, levelize_cmd, kLevelizeHelp);
  if (advisor) {
    // Being registered does not mean it can run: the command itself still checks post_atg and the
    // vector count.
    add_com("unsensoutflt", 7, unsensoutflt_cmd, kUnsensHelp);
    add_com("advice", 16, advice_cmd, advice_help);
    add_com("obsoutflt", 7, obsoutflt_cmd, obsoutflt_help);
    add_com("outflt", 7, dft_outflt_cmd, outflt_help);
  }
}
