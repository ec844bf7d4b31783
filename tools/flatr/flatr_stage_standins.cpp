#include "tools/flatr/flatr_stage_standins.h"

#include "tools/flatr/flz_load.h"
#include "tools/flatr/flz_rlibs.h"

void flzHandleAssoc(flz_smodel*) {}

void flzDumpMap(flz_smodel*, flz_counts*, flz_state*) {}

void expand(flz_smodel* m, flz_counts* counts, flz_state* options) {
  flzNumberBehaviourComps(m, options);
  for (size_t i = 0; i < m->comp_offsets.size(); ++i) {
    const int32_t type = flz_word(flz_comp(m, i), 1);
    if (type < 1025 || type > 4096) continue;
    const std::string& model = m->model_names[static_cast<size_t>(type - 1024)];
    if (lookup_model(model, mdlListId)) continue;
    expand(flzLoad(model, counts, options), counts, options);
  }
}

void flzFlattenTop(flz_smodel*, flz_counts*, flz_state*) {}
void flzBuildGlobNetNames(FILE*, int) {}
void dot_logic(flz_counts*, flz_state*) {}
void flzCollapseSources(flz_counts*) {}
void flzCheckCompType_ActiveStrength(flz_counts*) {}
void flzDumpNnm(FILE*, flz_smodel*, flz_counts*) {}
void flzDumpFlatMap(flz_smodel*, flz_counts*) {}
void flzDumpTopMap(flz_smodel*) {}
void flzDumpCkt(flz_smodel*, flz_counts*) {}
void flzReMapCollapsedNets(flz_counts*) {}
void flzCreateNamFile(flz_smodel*, flz_counts*) {}
