/*
 * Keeps the loaded modules on a linked list headed by mdlListId and accesses component records as
 * big-endian 32-bit words.
 */
#include "tools/flatr/flz_model.h"

#include "lib/xpt/xpt_endian.h"

flz_model_node* mdlListId = nullptr;

flz_smodel* lookup_model(const std::string& name, const flz_model_node* list) {
  for (const flz_model_node* n = list; n; n = n->next)
    if (n->name == name) return n->model;
  return nullptr;
}

flz_smodel* flzAddSmodel(const std::string& name) {
  auto* m = new flz_smodel;
  m->name = name;
  // The new node goes in front, so if a name is added twice lookup_model finds the later record.
  mdlListId = new flz_model_node{name, m, mdlListId};
  return m;
}

int32_t flz_word(const unsigned char* rec, int index) { return xpt_get_be32s(rec + 4 * index); }

void flz_set_word(unsigned char* rec, int index, int32_t value) { xpt_put_be32s(rec + 4 * index, value); }
