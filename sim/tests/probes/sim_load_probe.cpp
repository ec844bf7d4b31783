// Loads a compiled circuit from the working directory with read_circuit and
// prints what the model holds, for the tests that run it as a process.
//
//   sim_load_probe <model> [options]
//     --dump       counts, ports, elements and every net with its driver and
//                  fanouts (the form bench2ckt.py prints)
//     --details    per element: type, strength code, delays, state, pin counts;
//                  per net: port kind, flags, net type
//     --vectors    the standard vectors and buses with their nets
//     --nam        the hierarchy of the model's .nam file through the
//                  hierarchy queries: every instance with its model, its
//                  ports and nodes by flat net name and its flat elements
//     --netname N  the flat net that the hierarchical net name N denotes
//     --debug N    debug level;  --atpg  test-generator identity
//     --vavavu     IDDQ fault-model generator identity
//     --delay min|typ|max;  --ps N  picoseconds per time unit
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "lib/xpt/sim_symtab.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_nam.h"
#include "lib/xpt/xpt_nam_query.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_read_circuit.h"
#include "sim/sim_vec.h"

namespace {

void dump() {
  std::printf("counts elements %d nets %d inputs %d outputs %d\n", element_count, net_count, in_pin_count,
              out_pin_count);
  for (const sim_vec_entry* e = allinput_vec->first; e; e = e->next)
    std::printf("input %s\n", e->net ? e->net->symbol->name : "$");
  for (const sim_vec_entry* e = alloutput_vec->first; e; e = e->next)
    std::printf("output %s\n", e->net ? e->net->symbol->name : "$");
  for (int n = 1; n <= element_count; ++n)
    std::printf("element %s type %d pins %d\n", sim_get_el_name(n), sim_get_el_primitive_type(n),
                el_array[n].outputs + el_array[n].inputs);
  for (int n = 1; n <= net_count; ++n) {
    const sim_net& net = net_array[n];
    int driver = sim_get_net_driver_el_num(n);
    std::vector<std::pair<std::string, int>> fo;
    for (int i = 0; i < net.fanouts; ++i) fo.emplace_back(sim_get_el_name(net.conn[i].el), net.conn[i].pin);
    std::sort(fo.begin(), fo.end());
    std::printf("net %s driver %s fanouts %d", sim_get_net_name(n), driver > 0 ? sim_get_el_name(driver) : "-",
                net.fanouts);
    for (auto& [name, pin] : fo) std::printf(" %s:%d", name.c_str(), pin);
    std::printf("\n");
  }
}

void details() {
  for (int n = 1; n <= element_count; ++n) {
    const sim_el& e = el_array[n];
    std::printf("el %s type %d strength %d fall %u rise %u turn %u min %u state %d outputs %d inputs %d\n",
                sim_get_el_name(n), e.type, e.strength, e.delay[0], e.delay[1], e.delay[2], e.delay[3], e.state,
                e.outputs, e.inputs);
  }
  for (int n = 0; n <= net_count; ++n) {
    const sim_net& net = net_array[n];
    std::printf("netinfo %s port %d flags %d type %d drivers %d fanouts %d\n",
                net.symbol ? net.symbol->name : "(null)", net.port_kind, net.flags, net_supp_array[n].net_type,
                net.drivers, net.fanouts);
  }
  std::printf("equivalent %ld\n", equivalent_element_count);
}

void show_vector(const char* name) {
  sim_symbol* s = sim_lookup_specific_type(name, SIM_SYM_VECTOR);
  std::printf("vector %s", name);
  if (s == nullptr || s->value.ptr == nullptr) {
    std::printf(" none\n");
    return;
  }
  for (const sim_vec_entry* e = static_cast<sim_vec*>(s->value.ptr)->first; e; e = e->next)
    std::printf(" %s", e->net ? e->net->symbol->name : "$");
  std::printf("\n");
}

void show_bus(const char* name) {
  sim_symbol* s = sim_lookup_specific_type(name, SIM_SYM_BUS);
  std::printf("bus %s", name);
  if (s == nullptr || s->value.ptr == nullptr) {
    std::printf(" none\n");
    return;
  }
  for (const sim_bus_member* m = static_cast<sim_bus*>(s->value.ptr)->first; m; m = m->next)
    std::printf(" %s", m->net ? m->net->symbol->name : "$");
  std::printf("\n");
}

// Every component of the hierarchy, found again by its instance path (the
// root by the empty path), with its ports, nodes and flat elements.
void show_hierarchy() {
  const int models = xpt_get_nam_smodel_count();
  const int comps = xpt_get_nam_scomp_count();
  std::printf("nam version %d models %d components %d\n", get_nam_file_version_number(), models, comps);
  for (int m = 1; m <= models; ++m)
    std::printf("model %d %s flag %d\n", m, xpt_get_nam_smodel_name(m), xpt_get_nam_model_flag(m));
  for (int c = 1; c <= comps; ++c) {
    const char* path = xpt_get_nam_scomp_name(c);
    const int found = xpt_get_one_inst_comp_num(path ? path : "", 0);
    xpt_nam_inst* inst = get_one_inst_struct(path ? path : "", 1, 0);
    std::printf("inst %s comp %d found %d model %s\n", path ? path : "-", c, found,
                inst ? inst->model_name : "(none)");
    if (inst == nullptr) continue;
    for (const xpt_nam_port* p = inst->ports; p; p = p->next)
      std::printf("  port %s %s\n", p->name, sim_get_net_name(p->net));
    for (const xpt_nam_node* n = inst->nodes; n; n = n->next)
      std::printf("  node %s %s\n", n->name, sim_get_net_name(n->net));
    std::printf("  gates");
    for (const xpt_nam_gate* g = inst->gates; g; g = g->next) std::printf(" %s", sim_get_el_name(g->element));
    std::printf("\n");
    xpt_free_nam_inst(inst);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  xpt_init_xpt_env("LSIM", "Logic Simulator", KYP_RELEASE_STRING, "Loads a circuit.");
  kyp_env.check_nnm_file = std::getenv("KYP_CHECK_NNM_FILE") ? 1 : 0;
  modelname = argv[1];
  bool want_dump = false, want_details = false, want_vectors = false, want_nam = false;
  std::vector<std::string> netnames;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--dump") want_dump = true;
    else if (a == "--details") want_details = true;
    else if (a == "--vectors") want_vectors = true;
    else if (a == "--nam") want_nam = true;
    else if (a == "--netname" && i + 1 < argc) netnames.push_back(argv[++i]);
    else if (a == "--atpg") atpg_flag = 1;
    else if (a == "--vavavu") KYP_VAVAVU = 1;
    else if (a == "--debug" && i + 1 < argc) debug = static_cast<int8_t>(std::atoi(argv[++i]));
    else if (a == "--ps" && i + 1 < argc) ps_precision = std::atoi(argv[++i]), half_ps_precision = ps_precision / 2;
    else if (a == "--delay" && i + 1 < argc) {
      std::string d = argv[++i];
      sim_mintypmax_delay_option = d == "min" ? 1 : d == "typ" ? 2 : 3;
    }
  }
  read_circuit();
  std::printf("loaded\n");
  if (want_dump) dump();
  if (want_details) details();
  if (want_vectors) {
    for (const char* v : {"ALLINPUTVEC", "ALLOUTPUTVEC", "ALLBIDIRVEC", "ALLVEC", "IN", "TESTVEC"}) show_vector(v);
    for (const char* b : {"ALLINPUT", "ALLOUTPUT", "ALLBIDIR", "ALLBIDIRIN", "ALL"}) show_bus(b);
  }
  if (want_nam) show_hierarchy();
  for (const std::string& n : netnames) {
    const int net = get_netnum_from_netname(n.c_str(), 0);
    std::printf("netname %s %d %s\n", n.c_str(), net, net > 0 ? sim_get_net_name(net) : "-");
  }
  return 0;
}
