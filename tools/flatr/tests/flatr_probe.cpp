// Test probe: loads a design with the flattener's loader and expansion
// (as flatr's run order does) and prints every module record on standard
// output, for the Python oracle to compare with what it wrote.
//   flatr_probe [-l dirs] [-e] top
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/flatr/flz_expand.h"
#include "tools/flatr/flz_load.h"
#include "tools/flatr/flz_messages.h"
#include "tools/flatr/flz_rlibs.h"

int main(int argc, char** argv) {
  flz_state* options = nullptr;
  flz_counts* counts = nullptr;
  flzInit(&options, &counts);
  int i = 1;
  for (; i < argc && argv[i][0] == '-'; ++i) {
    if (std::strcmp(argv[i], "-l") == 0 && i + 1 < argc) build_resource_libs(argv[++i]);
  }
  if (i >= argc) return 2;
  flzErrorCntManager(1, 0);
  flz_smodel* top = flzLoad(argv[i], counts, options);
  expand(top, counts, options);

  std::vector<flz_smodel*> mods(static_cast<size_t>(counts->n_models) + 1, nullptr);
  for (flz_model_node* n = mdlListId; n; n = n->next) mods[static_cast<size_t>(n->model->number)] = n->model;
  for (size_t k = 1; k < mods.size(); ++k) {
    const flz_smodel* m = mods[k];
    const flz_smo_header& h = m->header;
    std::printf("module %d %s lib=%d\n", m->number, m->name.c_str(), m->library);
    std::printf("header %d %d %d %d %d %d %d %d %d\n", h.flags, h.outputs, h.inputs, h.total, h.comps, h.comp_bytes,
                h.nets, h.models, h.version);
    for (const flz_port_rec& p : m->ports) std::printf("port %d %d\n", p.port, p.net);
    for (size_t p = 1; p < m->port_names.size(); ++p) std::printf("portname %zu %s\n", p, m->port_names[p].c_str());
    for (size_t c = 0; c < m->comp_offsets.size(); ++c) {
      const unsigned char* rec = flz_comp(m, c);
      std::printf("comp %s %d %d", m->comp_names[c].c_str(), flz_word(rec, 0), flz_word(rec, 1));
      for (int p = 0; p < flz_word(rec, 2); ++p) std::printf(" %d:%d", flz_word(rec, 3 + 2 * p), flz_word(rec, 4 + 2 * p));
      std::printf("\n");
    }
    const flz_nam_smodel& nam = namsmodels[k];
    for (int n = 0; n < m->named_nets; ++n)
      std::printf("net %d %s\n", m->net_numbers[static_cast<size_t>(n)], nam.net_names[static_cast<size_t>(n) + 1].c_str());
    for (size_t d = 1; d < m->model_names.size(); ++d) {
      std::printf("model %zu %s", d, m->model_names[d].c_str());
      if (m->port_maps[d].empty()) std::printf(" nomap");
      for (int32_t v : m->port_maps[d]) std::printf(" %d", v);
      std::printf("\n");
    }
    for (const std::string& p : m->process_names) std::printf("process %s\n", p.c_str());
    std::printf("nam %d %d %d\n", nam.ports, nam.comps, nam.nets);
  }
  for (const flz_process& p : process_list) std::printf("number %s %d\n", p.name.c_str(), p.number);
  for (const std::string& o : object_list) std::printf("object %s\n", o.c_str());
  std::printf("bases %d %d behav=%d\n", counts->wiregate_base, counts->wirenet_base, options->behav_model);
  return 0;
}
