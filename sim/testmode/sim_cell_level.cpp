// Cell-level port lookups, the cell-level list and the IDDQ submodule
// selection with their commands.
#include "sim/testmode/sim_cell_level.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_symtab.h"
#include "lib/xpt/xpt_nam_query.h"
#include "lib/xpt/xpt_wild.h"
#include "sim/kernel/sim_cmd_args.h"
#include "sim/sim_command_output.h"
#include "sim/sim_model.h"
#include "sim/testmode/sim_iddq.h"
#include "sim/testmode/sim_toggle.h"

// Keeps a list of design instances whose port names stand for the flat nets on them, and marks the
// primitive elements chosen for IDDQ. The cell-level commands build the list from the hierarchy
// and set `toggle_monitored` on its port nets; the lookups then scan the list and return names in
// one shared buffer. The list and the net flags must change together, so code that empties or
// replaces the list also clears the flags and marks them again. The IDDQ submodule commands work
// apart from that list, through `select_mark` and `submodule_list`. Neither selection can be
// changed by its commands once the matching set-up is done.
xpt_nam_inst* cell_level_nodes = nullptr;
int cell_level_on = 0;
int iddq_submodule_on = 0;
iddq_submodule_cell* submodule_list = nullptr;

const char* const report_cell_level_help =
    "Report toggle output only on cell boundaries.\n\nUse 'report_cell_level boundary <inst>+' to consider only the "
    "i/o ports\nof given instances. 'report_cell_level all <inst>+' is used to consider\nports of given instances and "
    "all their sub-components. This command can\nbe used multiple times and each time, the instances are added to "
    "the\ntoggle list.\nNote that since this command is specifically meant to exclude primitive\ninstances, such an "
    "instance, if specified, will not be added.\n\nInstance names can not be specified as wild cards. For the "
    "top\nlevel instance, you can specify '.'";
const char* const toggle_exclude_submodule_help =
    "Exclude toggle detections inside given instances\nUse the command as \"toggle_exclude_submodule <inst>+\" to "
    "exclude toggle faults\nwithin the given instances. toggle faults on all the primitives\ninside the given "
    "instances will be excluded. \nThis command can be invoked multiple times and each time, the instances\nare added "
    "to a list. Instance names can not be specified as wild cards. For the top\nlevel instance, you can specify '.'  "
    "\n Should not be used along with the toggle_submodule\n or report_cell_level command";
const char* const iddq_submodule_help =
    "Count IDDQ detections only inside given instances\nUse the command as \"iddq_submodule <inst>+\" to consider IDDQ "
    "faults\nonly within the given instances. IDDQ faults on all the primitives\ninside the given instances will be "
    "considered, provided the primitives\nhave a valid IDDQ fault model.\nThis command can be invoked multiple times "
    "and each time, the instances\nare added to a list. If the instance named is a primitive instance, only\nthat one "
    "instance will be added.\nThis is a useful way to check IDDQ testability of a sub-section of your\ndesign.\n\n"
    "Instance names can not be specified as wild cards. For the top\nlevel instance, you can specify '.' \n Should "
    "not be used along with iddq_the exclude_submodule command";
const char* const iddq_exclude_submodule_help =
    "Exclude IDDQ detections inside given instances\nUse the command as \"iddq_exclude_submodule <inst>+\" to exclude "
    "IDDQ faults\nwithin the given instances. IDDQ faults on all the primitives\ninside the given instances will be "
    "excluded. \nThis command can be invoked multiple times and each time, the instances\nare added to a list. "
    "Instance names can not be specified as wild cards. For the top\nlevel instance, you can specify '.'  \n Should "
    "not be used along with the iddq_submodule command";

namespace {

// While this is 1, further "boundary" and "all" arguments are ignored, since nothing could be
// added; "clear" or "off" and reverse_toggle_cell_sense set it back to 0.
int whole_design = 0;       // "all ." selected the whole design
// Once 1 it stays 1 in this code, and later submodule commands skip their names and report 0 added
// instances.
int iddq_whole_design = 0;  // "." selected for IDDQ
// Resume point of the any-port scan, together with `port_iter`. Both point into
// `cell_level_nodes`, so they must be reset whenever that list is freed; null means that no scan
// is in progress.
xpt_nam_inst* cln_iter = nullptr;
xpt_nam_port* port_iter = nullptr;
std::string result;  // the shared result buffer

// Port kinds: 1 output, 2 input, other values bidirectional.
bool is_output(const xpt_nam_port* p) { return p->pin != 2; }
// A bidirectional port passes both this test and is_output, so it satisfies a search for either
// direction.
bool is_input(const xpt_nam_port* p) { return p->pin != 1; }

// Overwrites the shared buffer, which ends the life of the name returned before. Path "top.u1"
// with port "A" gives "top.u1.A"; without a path the result is just "A", and a port without a name
// adds nothing after the dot.
const char* name_of(const xpt_nam_inst* i, const xpt_nam_port* p) {
  result.clear();
  if (i->path != nullptr) {
    result = i->path;
    result += '.';
  }
  result += p->name != nullptr ? p->name : "";
  return result.c_str();
}

// Depth is the number of dots in the path: "a" gives 0 and "a.b.c" gives 2. The top-level instance
// has no path and gets -1, so that it still ranks above "a".
int level(const xpt_nam_inst* i) {
  if (i->path == nullptr) return -1;  // the top-level instance lies highest
  int n = 0;
  for (const char* c = i->path; *c != '\0'; ++c) n += *c == '.';
  return n;
}

enum class want { any, output, input };
bool fits(const xpt_nam_port* p, want w) {
  return w == want::any || (w == want::output ? is_output(p) : is_input(p));
}

// The first port on the net of the wanted kind; with `depth` 1 the deepest,
// -1 the highest instance's (first in scan order among equals).
const char* find(int net, want w, int depth = 0) {
  // Best instance and port so far; they are set together, so `bp` is valid whenever `bi` is not
  // null.
  const xpt_nam_inst* bi = nullptr;
  const xpt_nam_port* bp = nullptr;
  for (const xpt_nam_inst* i = cell_level_nodes; i != nullptr; i = i->next)
    for (const xpt_nam_port* p = i->ports; p != nullptr; p = p->next) {
      if (p->net != net || !fits(p, w)) continue;
      // The comparisons are strict, so a later instance at the same level does not replace the
      // first one. That also holds for several matching ports of one instance: the first in port
      // order wins.
      if (bi == nullptr || (depth > 0 && level(i) > level(bi)) || (depth < 0 && level(i) < level(bi))) {
        bi = i;
        bp = p;
      }
      // Without a depth preference the first match is final and the rest of the list need not be
      // scanned.
      if (depth == 0) return name_of(bi, bp);
    }
  return bi != nullptr ? name_of(bi, bp) : nullptr;
}

// Falls back to the opposite direction when no port of the wanted one lies on the net. The
// fallback ignores `depth` and takes the first match in list order; bidirectional ports were
// already covered by the first search, so it can only find ports of purely the other direction.
const char* else_any(int net, want w, int depth) {
  if (const char* r = find(net, w, depth)) return r;
  return find(net, w == want::output ? want::input : want::output);
}

// Net numbers run from 1 to `net_count`, so entry 0 is left alone. The flags of all nets are
// cleared, which is why a caller that still has listed instances must run mark_observed
// afterwards.
void clear_observed() {
  for (int n = 1; n <= net_count; ++n) net_array[n].toggle_monitored = 0;
}

// Follows the `next` links to the end of the chain, so it can be given a whole list or only its
// newly added end. Ports whose net number is outside 1..`net_count` are skipped, as they have no
// entry in `net_array`.
void mark_observed(const xpt_nam_inst* chain) {
  for (const xpt_nam_inst* i = chain; i != nullptr; i = i->next)
    for (const xpt_nam_port* p = i->ports; p != nullptr; p = p->next)
      if (p->net >= 1 && p->net <= net_count) net_array[p->net].toggle_monitored = 1;
}

// Two null paths do not compare equal here; a caller that wants to match the top-level instance
// has to test for that itself.
bool same_path(const char* a, const char* b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }

// Resets the scan position along with the list, because cl_next_any_port_from_net would otherwise
// follow pointers into freed instances.
void empty_list() {
  cell_level_nodes = xpt_free_nam_inst(cell_level_nodes);
  cln_iter = nullptr;
  port_iter = nullptr;
}

// Adds one named instance, or with `all` the instance and everything below it. The lookup result
// is owned here: each instance in it is either linked into `cell_level_nodes` or freed.
void cell_level_add_instances(const std::string& word, bool all) {
  const bool top = word == ".";
  xpt_nam_inst* found = nullptr;
  if (all && top) {
    // The whole design covers whatever was listed before, so the old list and its flags are
    // dropped first instead of comparing every instance with it.
    empty_list();
    clear_observed();
    whole_design = 1;
    found = xpt_get_all_hier_struct(nullptr);
  } else if (all) {
    found = xpt_get_all_hier_struct(word.c_str());
  } else {
    // A null name stands for the top-level instance, which the user writes as ".".
    found = get_one_inst_struct(top ? nullptr : word.c_str(), 0, 0);
  }
  if (found == nullptr) {
    sim_xpt_err(3, 62010, "No such module found : %s.", word.c_str());
    return;
  }
  xpt_nam_inst* added = found;
  if (cell_level_nodes == nullptr) {
    cell_level_nodes = found;
  } else {
    // Later additions are merged one instance at a time so that none is listed twice. With "u1"
    // already listed, adding "u1" and "u1.a" frees the first and appends only the second.
    xpt_nam_inst* tail = cell_level_nodes;
    while (tail->next != nullptr) tail = tail->next;
    added = nullptr;
    xpt_nam_inst* added_tail = nullptr;
    for (xpt_nam_inst* i = found; i != nullptr;) {
      xpt_nam_inst* next = i->next;
      // Cut from its chain first, so that the instance can be freed or appended alone; `next` was
      // saved above to carry on the walk.
      i->next = nullptr;
      bool listed = false;
      // The search starts at the head of the list each time and so also sees the instances
      // appended by this same loop.
      for (const xpt_nam_inst* l = cell_level_nodes; l != nullptr && !listed; l = l->next)
        listed = same_path(l->path, i->path) || (l->path == nullptr && i->path == nullptr);
      if (listed) {
        xpt_free_nam_inst(i);
      } else {
        tail->next = i;
        tail = i;
        if (added == nullptr) added = i;
        added_tail = i;
      }
      i = next;
    }
    (void)added_tail;
  }
  // `added` is null when every instance was already listed; otherwise it starts the new end of the
  // list, whose nets are the only ones still without a flag.
  mark_observed(added);
}

void print_state(const char* what, int on) { std::fprintf(sim_stdout, "%s is %s.\n", what, on ? "on" : "off"); }

// Selects one instance (or element) for IDDQ; the number newly marked.
int submodule_select_instance(const std::string& word) {
  if (word.empty()) return 0;
  xpt_nam_inst* inst = nullptr;
  if (word == ".") {
    inst = get_one_inst_struct(nullptr, 1, 0);
    if (inst == nullptr) {
      sim_xpt_err(3, 62010, "Internal error. Unable to find top level module to iddq_submodule.\n");
      return 0;
    }
    iddq_whole_design = 1;
  } else {
    // An instance is looked up first; only when that fails is the word parsed as the name of a
    // single element.
    inst = get_one_inst_struct(word.c_str(), 1, 0);
    if (inst == nullptr) {
      const char* p = word.c_str();
      sim_symbol* s = parse_exp(&p, SIM_SYM_ELEMENT);
      if (s != nullptr && s->kind == SIM_SYM_ELEMENT && s->value.num >= 1 && s->value.num <= element_count) {
        sim_el_supp& e = el_supp_array[s->value.num];
        // An element already marked counts as 0, so naming it twice does not raise the reported
        // total.
        if (e.select_mark) return 0;
        e.select_mark = 1;
        return 1;
      }
      sim_xpt_err(3, 62010, "No such instance found : %s.", word.c_str());
      return 0;
    }
  }
  // The instance's elements go in front of the list, in their .nam order.
  int count = 0;
  iddq_submodule_cell* head = nullptr;
  iddq_submodule_cell* tail = nullptr;
  for (const xpt_nam_gate* g = inst->gates; g != nullptr; g = g->next) {
    // Every gate of the instance gets a list cell, even when its element was marked before; only
    // `count` is limited to new marks.
    auto* c = static_cast<iddq_submodule_cell*>(m_alloc(sizeof(iddq_submodule_cell)));
    c->el = g->element;
    if (tail != nullptr)
      tail->next = c;
    else
      head = c;
    tail = c;
    if (g->element >= 1 && g->element <= element_count && !el_supp_array[g->element].select_mark) {
      el_supp_array[g->element].select_mark = 1;
      ++count;
    }
  }
  if (tail != nullptr) {
    // The last new cell gets its link here, which joins the old list behind the new one. An
    // instance without gates leaves the list as it was.
    tail->next = submodule_list;
    submodule_list = head;
  }
  // Only element numbers were copied from the instance, so it can be freed now.
  xpt_free_nam_inst(inst);
  return count;
}

// Shared by the include and the exclude command, which mark elements in the same way and differ
// only in `exclude_mode`. Without arguments it only prints the state.
void submodule_cmd(char* args) {
  const char* p = args;
  std::string word;
  const bool have_args = args != nullptr && get_token(&p, word, 1) != 0;
  if (have_args) {
    if (iddq_struct.set_up) {
      sim_xpt_err(2, 22056, "Can not change the cell_toggle option during simulation.");
    } else {
      int count = 0;
      if (!iddq_whole_design) {
        // Marks are cleared only before the first selection that succeeds; after that, each
        // command adds to the earlier ones.
        if (!iddq_submodule_on)
          for (int e = 1; e <= element_count; ++e) el_supp_array[e].select_mark = 0;
        // The token read above only tested for arguments, so reading starts over to include the
        // first name.
        p = args;
        while (get_token(&p, word, 1) != 0) {
          if (xpt_is_wild(word.c_str())) {
            sim_xpt_err(2, 62050, "Wild cards are not allowed for iddq_submodule command. Input '%s' skipped",
                        word.c_str());
            continue;
          }
          count += submodule_select_instance(word);
        }
        if (count > 0) iddq_submodule_on = 1;
      }
      std::fprintf(sim_stdout, "%d primitive instances were added by iddq_submodule.\n", count);
    }
  }
  print_state("iddq_submodule", iddq_submodule_on);
}

}  // namespace

// Starts a scan that cl_next_any_port_from_net continues. The position is reset first, so after a
// failed search the next call returns null instead of resuming an older scan.
const char* cl_first_any_port_from_net(int net) {
  cln_iter = nullptr;
  port_iter = nullptr;
  for (xpt_nam_inst* i = cell_level_nodes; i != nullptr; i = i->next)
    for (xpt_nam_port* p = i->ports; p != nullptr; p = p->next)
      if (p->net == net) {
        cln_iter = i;
        port_iter = p;
        return name_of(i, p);
      }
  return nullptr;
}

// Resumes at the port after the last hit, then goes on with the following instances. After the
// last match the position is cleared, and further calls return null until a new scan is started.
const char* cl_next_any_port_from_net(int net) {
  if (cln_iter == nullptr || port_iter == nullptr) return nullptr;
  xpt_nam_inst* i = cln_iter;
  xpt_nam_port* p = port_iter->next;
  for (; i != nullptr; i = i->next, p = i != nullptr ? i->ports : nullptr)
    for (; p != nullptr; p = p->next)
      if (p->net == net) {
        cln_iter = i;
        port_iter = p;
        return name_of(i, p);
      }
  cln_iter = nullptr;
  port_iter = nullptr;
  return nullptr;
}

const char* cl_first_output_port_from_net(int net) { return find(net, want::output); }
const char* cl_first_input_port_from_net(int net) { return find(net, want::input); }
const char* cl_first_output_else_any_port_from_net(int net) { return else_any(net, want::output, 0); }
const char* cl_first_input_else_any_port_from_net(int net) { return else_any(net, want::input, 0); }
const char* cl_lowest_output_else_any_port_from_net(int net) { return else_any(net, want::output, 1); }
const char* cl_lowest_input_else_any_port_from_net(int net) { return else_any(net, want::input, 1); }
const char* cl_highest_output_else_any_port_from_net(int net) { return else_any(net, want::output, -1); }
const char* cl_highest_input_else_any_port_from_net(int net) { return else_any(net, want::input, -1); }

void report_cell_level_cmd(char* args) {
  const char* p = args;
  std::string word;
  if (args == nullptr || get_token(&p, word, 1) == 0) {
    print_state("cell level reporting", cell_level_on);
    return;
  }
  // The toggle set-up depends on the list and the net flags, so they stay fixed from then on;
  // showing the state is still allowed.
  if (togs_struct.is_set_up) {
    sim_xpt_err(2, 22056, "Can not change the report_cell_level option during simulation.");
  } else if (strcasecmp(word.c_str(), "clear") == 0 || strcasecmp(word.c_str(), "off") == 0) {
    empty_list();
    clear_observed();
    whole_design = 0;
  } else if (strcasecmp(word.c_str(), "boundary") != 0 && strcasecmp(word.c_str(), "all") != 0) {
    sim_xpt_err(2, 22056, "report_cell_level argument must be \"boundary <comp>+\" or \"all <comp>+\".");
  } else if (!whole_design) {
    const bool all = strcasecmp(word.c_str(), "all") == 0;
    int words = 0;
    while (get_token(&p, word, 1) != 0) {
      ++words;
      if (xpt_is_wild(word.c_str())) {
        sim_xpt_err(2, 22056, "wild card arguments not allowed for report_cell_level command.");
        continue;
      }
      cell_level_add_instances(word, all);
      // After "all ." the remaining names are already covered by the list.
      if (whole_design) break;
    }
    if (words == 0) sim_xpt_err(2, 22056, "Component name(s) must be supplied for \"boundary\" or \"all\".");
  }
  // The switch is derived from the list alone, so a failed or ignored command leaves it in step
  // with what is listed.
  cell_level_on = cell_level_nodes != nullptr ? 1 : 0;
  print_state("cell level reporting", cell_level_on);
}

// Builds the list of instances to leave out by running report_cell_level with "all" in front of
// the names, so "u1 u2" becomes "all u1 u2". The list is turned round later by
// reverse_toggle_cell_sense.
void toggle_exclude_submodule_cmd(char* args) {
  iddq_struct.reverse_cell_sense = 1;
  std::string text = "all ";
  if (args != nullptr) text += args;
  report_cell_level_cmd(text.data());
}

void iddq_submodule_cmd(char* args) { submodule_cmd(args); }

void iddq_exclude_submodule(char* args) {
  iddq_struct.exclude_mode = 1;
  submodule_cmd(args);
}

// Walks the whole hierarchy and keeps the instances whose path is not listed, in hierarchy order.
// If a, b and c exist and b is listed, the list becomes a, c. Does nothing while cell-level
// reporting is off.
void reverse_toggle_cell_sense(void*) {
  if (!cell_level_on) return;
  xpt_nam_inst* all = xpt_get_all_hier_struct(nullptr);
  xpt_nam_inst* keep = nullptr;
  xpt_nam_inst* tail = nullptr;
  for (xpt_nam_inst* i = all; i != nullptr;) {
    xpt_nam_inst* next = i->next;
    i->next = nullptr;
    bool listed = false;
    for (const xpt_nam_inst* l = cell_level_nodes; l != nullptr && !listed; l = l->next)
      listed = same_path(l->path, i->path);
    if (listed) {
      xpt_free_nam_inst(i);
    } else {
      if (tail != nullptr)
        tail->next = i;
      else
        keep = i;
      tail = i;
    }
    i = next;
  }
  // The old list is freed only now because the loop above compares against it; its net flags go
  // too, before those of the kept instances are set.
  empty_list();
  clear_observed();
  cell_level_nodes = keep;
  whole_design = 0;
  mark_observed(cell_level_nodes);
  cell_level_on = cell_level_nodes != nullptr ? 1 : 0;
}

void initialize_chkpt() {}
