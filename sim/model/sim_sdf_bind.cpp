// Binding the delay file's cells to the circuit (see sim_sdf_bind.h).
#include "sim/model/sim_sdf_bind.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <limits>
#include <sstream>
#include <strings.h>
#include <unordered_set>

#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_fileguard.h"
#include "lib/xpt/xpt_nam_query.h"
#include "lib/xpt/xpt_prim.h"
#include "sim/control/sim_options.h"
#include "sim/kernel/sim_pp_delay.h"
#include "sim/model/sim_path_trace.h"
#include "sim/model/sim_sdf.h"
#include "sim/model/sim_sdf_parse.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"

// Reads the delay file into memory, parses it and hangs pin-to-pin delay records on circuit
// elements. During the parse cell_timing_spec() binds a cell's paths at once and queues its port
// and interconnect entries; bind_deferred() empties that queue after the parse, and
// relink_port_paths() then changes the source nets of some records. Relinking must come last,
// because it works from the lists of net users that add_record_to() fills through register_user().
// The queue, the failure count and these lists are shared by the whole file and outlive a single
// call.
std::vector<pp_net_user*> pp_net_users;

namespace {

// A PORT or INTERCONNECT entry waiting for the end of the file.
struct deferred_entry {
  // 2 for PORT and 3 for INTERCONNECT, the same numbers as in sdf_absval.
  uint8_t kind;
  std::string celltype;
  // Shared with the parsed cell, so the path stays alive after the parser has dropped the cell.
  std::shared_ptr<sdf_iopath> path;
  sdf_instances insts;
};
std::deque<deferred_entry> deferred;
// Limits the messages of lookup_instance(): failures 1 to 49 are reported, the 50th also announces
// the end of the messages, and later ones are only counted.
int instance_failures = 0;

struct inst_deleter {
  void operator()(xpt_nam_inst* i) const { xpt_free_nam_inst(i); }
};
using inst_ptr = std::unique_ptr<xpt_nam_inst, inst_deleter>;

const char* file_name() { return sdf_file_name != nullptr ? sdf_file_name : ""; }

// The scanner leaves the quotes on a string and the parser passes the cell type on that way, so
// they come off before it is compared with a model name.
std::string unquoted(const std::string& s) {
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
  return s;
}

int first_line(const sdf_instances& insts) { return insts && !insts->empty() ? insts->front().line : 0; }

// "u1.u2.A" gives "A"; a name without a point is returned whole.
std::string after_last_dot(const std::string& s) {
  const size_t d = s.rfind('.');
  return d == std::string::npos ? s : s.substr(d + 1);
}

// An empty path is passed on as null, which lookup_instance() uses to get the top instance. The
// caller owns the result through inst_ptr.
inst_ptr fetch(const std::string& path) {
  const int nocase = kyp_env.vhdl_names != 0 ? 1 : 0;
  return inst_ptr(get_one_inst_struct(path.empty() ? nullptr : path.c_str(), 1, nocase));
}

// The instance a port path of the cell lies in, or null (reported).
inst_ptr lookup_instance(const std::string& celltype, const sdf_instances& insts, const std::string& port_path) {
  if (!insts || insts->empty()) return nullptr;
  // Splits the port path at its last point: "u3.A" has the prefix "u3", which lengthens the
  // instance path, and the pin "A", which is used only in messages.
  const size_t dot = port_path.rfind('.');
  const std::string prefix = dot == std::string::npos ? std::string() : port_path.substr(0, dot);
  const std::string pin = after_last_dot(port_path);
  std::string own;
  if (insts->size() == 1) {
    // The parser stores a single blank for an INSTANCE without a name, which counts as an empty
    // path here.
    own = insts->front().path == " " ? std::string() : insts->front().path;
  } else {
    // Several INSTANCE entries are the levels of one path: "a" and "b" give "a.b".
    for (const sdf_cellinst& ci : *insts) own += (own.empty() ? "" : ".") + ci.path;
  }
  std::string path = own;
  if (!prefix.empty()) path += (path.empty() ? "" : ".") + prefix;
  const std::string type = unquoted(celltype);
  // For "*.u3" the first two characters are dropped and "u3" is looked up from the top; "*" alone
  // becomes the empty path.
  const bool star = path == "*" || path.starts_with("*.");
  inst_ptr inst = star ? fetch(path == "*" ? std::string() : path.substr(2)) : fetch(path);
  const int line = first_line(insts);
  if (inst && star) {
    inst_ptr top = fetch(std::string());
    // With a star the cell type must match the model of the top instance, without regard to case.
    // If it does not, the instance counts as not found and takes the failure branch below.
    if (!top || top->model_name == nullptr || strcasecmp(top->model_name, type.c_str()) != 0) inst.reset();
  } else if (inst && inst->model_name != nullptr && type != inst->model_name) {
    // A port path with a prefix leads into a sub-instance, whose model rightly differs from the
    // cell type. The mismatch is therefore reported only when the cell's own instance does not
    // have the type either, and the instance is still returned.
    inst_ptr self = fetch(own);
    if (self && self->model_name != nullptr && type != self->model_name)
      sim_xpt_err(2, 23003, "SDF file '%s', line %d, instance '%s'\ntype '%s' does not match netlist type name '%s'.",
                  file_name(), line, path.c_str(), type.c_str(), inst->model_name);
  }
  if (!inst) {
    ++instance_failures;
    if (instance_failures < 50)
      sim_xpt_err(2, 23001, "SDF file '%s', line %d, instance '%s' pin '%s' not found in netlist.", file_name(), line,
                  path.c_str(), pin.c_str());
    else if (instance_failures == 50)
      sim_xpt_err(2, 23002,
                  "SDF file '%s', line %d, instance '%s' pin '%s'  not found in netlist,\nadditional 'instance not "
                  "found' messages will not be printed.",
                  file_name(), line, path.c_str(), pin.c_str());
  }
  return inst;
}

// Returns 0 when no port has the name; bind_path() takes a net below 1 as not found.
int port_net(const xpt_nam_inst* inst, const std::string& name) {
  const bool nocase = kyp_env.vhdl_names != 0;
  for (const xpt_nam_port* p = inst->ports; p != nullptr; p = p->next) {
    if (p->name == nullptr) continue;
    if (nocase ? strcasecmp(p->name, name.c_str()) == 0 : name == p->name) return p->net;
  }
  return 0;
}

void clear_gate_delays(const xpt_nam_inst* inst) {
  for (const xpt_nam_gate* g = inst->gates; g != nullptr; g = g->next) {
    // Element numbers run from 1 to element_count; others would index outside el_array.
    if (g->element < 1 || g->element > element_count) continue;
    for (uint32_t& d : el_array[g->element].delay) d = 0;
  }
}

float chosen(const sdf_rexpression& r) {
  switch (sim_mintypmax_delay_option) {
    case 1: return r.min;
    case 3: return r.max;
    default: return r.typ;
  }
}

// A delay in time units as stored: negative values are 0, values beyond
// the u32 range the largest u32.
uint32_t clamp_u32(double v) {
  // Written as a negated test so that NaN also gives 0. Both tests must come before the cast,
  // which is undefined for values outside the target range; inside it the fraction is cut off, so
  // 2.9 becomes 2.
  if (!(v > 0)) return 0;
  if (v >= 4294967295.0) return std::numeric_limits<uint32_t>::max();
  return static_cast<uint32_t>(v);
}

void store_delays(pp_delay_path* rec, const sdf_rexplist& l, uint8_t kind, bool absolute_min) {
  for (int i = 0; i < 12; ++i) {
    // A transition the list does not give leaves the record's value as it is.
    if (!l.v[i]) continue;
    const double d = static_cast<double>(clamp_u32(chosen(*l.v[i])));
    // With 100 in the record and 80 in the list, absolute_min leaves 80 and the other branch 180.
    // A new record starts at zero, so there the sum is the list's value itself.
    rec->delay[i] = absolute_min ? std::min(rec->delay[i], static_cast<uint32_t>(d))
                                 : clamp_u32(static_cast<double>(rec->delay[i]) + d);
  }
  if (l.count < 12) {
    // Derives the transitions to and from x out of the first six: into x the shorter of two
    // delays, out of x the longer. The list 10, 20, 30 gives 10 20 30 10 30 20 in the first six
    // slots of a new record, and from them 0x = 10, x1 = 10, 1x = 20, x0 = 20, xz = 30 and zx =
    // 10.
    uint32_t* t = rec->delay;  // 01 10 0z z1 1z z0 0x x1 1x x0 xz zx
    t[6] = std::min(t[0], t[2]);
    t[8] = std::min(t[1], t[4]);
    t[11] = std::min(t[5], t[3]);
    t[7] = std::max(t[0], t[3]);
    t[9] = std::max(t[1], t[5]);
    t[10] = std::max(t[2], t[4]);
  }
  // Clears PP_KIND_ADDED as well. For a new record add_record_to() sets the kind after this call,
  // so the two steps must keep their order.
  if (kind != 3) rec->kind = 0;
}

void register_user(int net, uint8_t kind, const std::string& inst, int el) {
  // One slot more than there are nets, so that a net number indexes the list directly.
  if (pp_net_users.size() < static_cast<size_t>(net_count) + 1) pp_net_users.resize(static_cast<size_t>(net_count) + 1);
  // A set of the pairs registered keeps this linear in the number of
  // records (nets like clocks have users in every cell).
  static std::unordered_set<std::string> seen;
  // The key for net 7, element 12 and instance "u1" is "7:12:u1". The kind is not part of it, so a
  // pair keeps the kind it was first registered with.
  if (!seen.insert(std::to_string(net) + ":" + std::to_string(el) + ":" + inst).second) return;
  pp_net_users[net] = new pp_net_user{kind, inst, el, pp_net_users[net]};
}

// Merges the delays into a record of the element that has the same source net, or appends a new
// record when none fits.
void add_record_to(int el, int source, const sdf_iopath& path, const pp_cond_node* cond, bool incr, uint8_t kind,
                   const xpt_nam_inst* inst) {
  const sdf_rexplist& l = path.delays;
  if (cond == nullptr) {
    // An unconditional path whose chosen delays are all zero leaves no record and no net user; a
    // conditional path is kept even when it is all zero.
    bool all_zero = true;
    for (const auto& v : l.v)
      if (v && clamp_u32(chosen(*v)) != 0) all_zero = false;
    if (all_zero) return;
  }
  // The converted condition belongs to this method until it is either freed after a merge or
  // handed to the new record.
  pp_cond_node* rc = sim_convert_cond(cond, inst);
  sim_el* e = &el_array[el];
  pp_delay_path* found = nullptr;
  pp_delay_path* last = nullptr;
  for (pp_delay_path* r = el_supp_array[el].pp_delays; r != nullptr; r = r->next) {
    last = r;
    if (found != nullptr || r->source_net != source) continue;
    // Two unconditional entries from one source always share a record. A conditional entry joins
    // one only as an INCREMENT whose condition equals that of a record marked PP_KIND_ADDED;
    // otherwise it gets a record of its own.
    if (r->cond == nullptr && rc == nullptr) found = r;
    else if (incr && rc != nullptr && r->cond != nullptr && (r->kind & PP_KIND_ADDED) != 0 && sim_equal_cond(r->cond, rc))
      found = r;
  }
  if (found != nullptr) {
    free_cond(rc);
    // Only an ABSOLUTE IOPATH that meets an unmarked record keeps the smaller delay; increments,
    // ports and interconnects add to what is there.
    const bool absolute_min = kind == 0 && !incr && (found->kind & PP_KIND_ADDED) == 0;
    store_delays(found, l, kind, absolute_min);
  } else {
    auto* r = static_cast<pp_delay_path*>(m_alloc(sizeof(pp_delay_path)));
    *r = pp_delay_path{};
    r->source_net = source;
    store_delays(r, l, kind, false);
    r->cond = rc;
    r->kind = incr ? PP_KIND_ADDED : 0;
    // Appending at the tail keeps the records in the order in which they were bound.
    if (last != nullptr) last->next = r;
    else sim_set_el_pp_delays(e, r);
  }
  register_user(source, kind, inst != nullptr && inst->path != nullptr ? inst->path : "", el);
}

bool is_wired(int el) {
  const int t = sim_get_el_primitive_type(el);
  // The range test comes first because the type indexes kyp_prim.
  return t > 0 && t < KYP_PRIM_TABLE_SIZE && kyp_prim[t].wired != 0;
}

// A wired gate gets no record itself; the elements driving its input nets get it instead, each
// with its own copy of the delays.
void add_record(int el, int source, const sdf_iopath& path, const pp_cond_node* cond, bool incr, uint8_t kind,
                const xpt_nam_inst* inst) {
  if (!is_wired(el)) {
    add_record_to(el, source, path, cond, incr, kind, inst);
    return;
  }
  const sim_el* w = &el_array[el];
  const bool no_path = inst == nullptr || inst->path == nullptr || inst->path[0] == '\0';
  // In pins[] the outputs come first and the inputs follow them.
  for (int p = w->outputs; p < w->outputs + w->inputs; ++p) {
    const int net = w->pins[p].net;
    if (net <= 0 || net > net_count) continue;
    const sim_net* n = &net_array[net];
    for (int k = 0; k < n->drivers; ++k) {
      // In conn[] the fanouts come first and the drivers follow. A driver that is itself a wired
      // gate is passed over, not searched further.
      const int d = n->conn[n->fanouts + k].el;
      if (d <= 0 || is_wired(d)) continue;
      // Keeps the record inside the cell: a driver elsewhere on the net is left alone unless it is
      // a DEL element or the instance has no path.
      if (sim_get_el_primitive_type(d) == DEL || no_path || sim_is_el_num_in_cinst(d, inst))
        add_record_to(d, source, path, cond, incr, kind, inst);
    }
  }
}

bool has_input_on(int el, int net) {
  const sim_el* e = &el_array[el];
  for (int p = e->outputs; p < e->outputs + e->inputs; ++p)
    if (e->pins[p].net == net) return true;
  return false;
}

// The kind decides which elements get the record. An IOPATH, with or without a condition, goes to
// the driver of the output net; a PORT goes to the instance's gates that read the port's net; an
// INTERCONNECT goes to the gates of the destination instance that read its port, with the net at
// the other end as source.
void bind_path(uint8_t kind, const std::string& celltype, const sdf_instances& insts, const xpt_nam_inst* in_inst,
               const sdf_iopath& path, const pp_cond_node* cond, bool incr) {
  const int line = first_line(insts);
  const char* ipath = in_inst->path != nullptr ? in_inst->path : "";
  const std::string in_pin = after_last_dot(path.in.name);
  const int in_net = port_net(in_inst, in_pin);
  if (in_net < 1) {
    sim_xpt_err(2, 23005, "SDF file '%s', near line %d, instance '%s'\npin '%s' not found in netlist.", file_name(),
                line, ipath, in_pin.c_str());
    return;
  }
  if (kind == 2) {
    for (const xpt_nam_gate* g = in_inst->gates; g != nullptr; g = g->next)
      if (g->element >= 1 && g->element <= element_count && has_input_on(g->element, in_net))
        add_record(g->element, in_net, path, cond, incr, kind, in_inst);
    return;
  }
  if (!path.out) return;
  inst_ptr out_inst = lookup_instance(celltype, insts, *path.out);
  if (!out_inst) return;
  const std::string out_pin = after_last_dot(*path.out);
  const int out_net = port_net(out_inst.get(), out_pin);
  if (out_net < 1) {
    sim_xpt_err(2, 23006, "SDF file '%s', near line %d, instance '%s'\npin '%s' not found in netlist.", file_name(),
                line, out_inst->path != nullptr ? out_inst->path : "", out_pin.c_str());
    return;
  }
  if (kind == 3) {
    for (const xpt_nam_gate* g = out_inst->gates; g != nullptr; g = g->next)
      if (g->element >= 1 && g->element <= element_count && has_input_on(g->element, out_net))
        add_record(g->element, in_net, path, cond, incr, kind, out_inst.get());
    return;
  }
  int target = sim_get_net_driver_el_num(out_net);
  // An input port of the circuit has no driver, so the element fed by the net is taken instead; if
  // that is a DEL element, the search moves one element further.
  if (target <= 0 && net_array[out_net].port_kind == SIM_PORT_INPUT) {
    target = sim_get_net_target_el_num(out_net);
    if (target > 0 && sim_get_el_primitive_type(target) == DEL)
      target = sim_get_net_target_el_num(sim_get_el_out_net_num(target));
  }
  if (target <= 0) {
    sim_xpt_err(2, 23011, "SDF file '%s', near line %d, instance '%s'\npin '%s' no driver gate at net '%s'.",
                file_name(), line, out_inst->path != nullptr ? out_inst->path : "", out_pin.c_str(),
                sim_get_net_name(out_net));
    return;
  }
  add_record(target, in_net, path, cond, incr, kind, in_inst);
}

void bind_deferred() {
  while (!deferred.empty()) {
    // The entry leaves the queue before it is bound, so each "continue" below still makes the
    // queue shorter.
    deferred_entry d = std::move(deferred.front());
    deferred.pop_front();
    if (d.kind == 2) {
      inst_ptr inst = lookup_instance(d.celltype, d.insts, d.path->in.name);
      if (!inst) continue;
      clear_gate_delays(inst.get());
      bind_path(2, d.celltype, d.insts, inst.get(), *d.path, nullptr, false);
    } else {
      if (!d.path->out) continue;
      // The destination is looked up first because its gates are the ones cleared and given
      // records; the source end only supplies a net.
      inst_ptr dest = lookup_instance(d.celltype, d.insts, *d.path->out);
      if (!dest) continue;
      clear_gate_delays(dest.get());
      inst_ptr src = lookup_instance(d.celltype, d.insts, d.path->in.name);
      if (!src) continue;
      bind_path(3, d.celltype, d.insts, src.get(), *d.path, nullptr, false);
    }
  }
}

// Port and interconnect records of an element that feeds another element
// of the same instance, both receiving records from one net: the second
// element's records take the first element's output as their source.
void relink_port_paths() {
  for (size_t net = 1; net < pp_net_users.size(); ++net) {
    pp_net_user* head = pp_net_users[net];
    // A net with a single user has no pair to examine.
    if (head == nullptr || head->next == nullptr) continue;
    const int n = static_cast<int>(net);
    for (pp_net_user* e = head; e != nullptr; e = e->next) {
      if ((e->kind != 2 && e->kind != 3) || !has_input_on(e->el, n)) continue;
      const int e_out = sim_get_el_out_net_num(e->el);
      inst_ptr inst = fetch(e->inst);
      for (pp_net_user* s = head; s != nullptr; s = s->next) {
        // Only users in the same instance are compared, so the one instance fetched for e serves
        // the whole inner loop.
        if (s == e || s->inst != e->inst) continue;
        if (sim_find_net_path(e_out, sim_get_el_out_net_num(s->el), inst.get()) == 0) continue;
        // If net 5 feeds both elements and e drives net 9, the records of s with source 5 get
        // source 9.
        for (pp_delay_path* r = el_supp_array[s->el].pp_delays; r != nullptr; r = r->next)
          if (r->source_net == n) r->source_net = e_out;
      }
    }
  }
}

}  // namespace

void cell_timing_spec(const std::string& celltype, const sdf_instances& insts, std::vector<sdf_timingspec>& specs) {
  for (sdf_timingspec& ts : specs) {
    // Kind 0 is a DELAY block; timing checks and timing environments are passed over.
    if (ts.kind != 0) continue;
    for (sdf_deltype& dt : ts.deltypes) {
      // 2 is ABSOLUTE and 3 is INCREMENT; the pulse entries carry no delays to bind.
      if (dt.kind != 2 && dt.kind != 3) continue;
      const bool incr = dt.kind == 3;
      for (sdf_absval& a : dt.vals) {
        if (!a.path) continue;
        if (a.kind == 0 || a.kind == 1 || a.kind == 6) {
          inst_ptr inst = lookup_instance(celltype, insts, a.path->in.name);
          if (!inst) continue;
          clear_gate_delays(inst.get());
          bind_path(a.kind, celltype, insts, inst.get(), *a.path, a.cond.get(), incr);
        } else if (a.kind == 2 || a.kind == 3) {
          deferred.push_back(deferred_entry{a.kind, celltype, a.path, insts});
        }
      }
    }
  }
}

void init_apf() {}

void sim_sdf_reset_for_test() {
  deferred.clear();
  instance_failures = 0;
}

int sim_read_sdf() {
  if (sdf_file_name == nullptr) return 0;
  // A device or a FIFO (/dev/zero) would be read without end.
  std::string why;
  if (xpt_not_regular(sdf_file_name, &why)) {
    sim_xpt_err(2, 20772, "Input file '%s' %s; it is not read.", sdf_file_name, why.c_str());
    return 0;
  }
  std::ifstream in(sdf_file_name, std::ios::binary);
  if (!in) return 0;
  std::ostringstream ss;
  ss << in.rdbuf();
  // Must live until the parse is over, because the scanner keeps only a view of it.
  const std::string text = ss.str();
  sim_xpt_err(0, 23008, "Reading SDF file %s.", sdf_file_name);
  int rc = 0;
  try {
    rc = sdf_parse(text, sdf_file_name, cell_timing_spec);
  } catch (const sdf_scan_fatal& f) {
    // A syntax error comes back through rc, whereas a fatal scanner condition ends the process
    // here with status 2.
    std::printf("%s\n", f.text.c_str());
    std::fflush(stdout);
    std::exit(2);
  }
  // Also runs after a failed parse, so that entries queued by the cells before the error are still
  // bound.
  bind_deferred();
  relink_port_paths();
  sim_free_path_trace_mem();
  return rc != 0 ? 2 : 1;
}
