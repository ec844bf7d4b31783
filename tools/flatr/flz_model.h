// The flattener's loaded modules: one record flz_smodel per entity whose
// intermediate files (.smo model, .sms names) were loaded, kept on the
// module list mdlListId (newest first) for the whole run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vhcc/xht/xht.h"

// The 28-byte .smo header, as read (big-endian on disk).
struct flz_smo_header {
  int16_t flags = 0;
  int16_t outputs = 0;
  int16_t inputs = 0;
  int16_t total = 0;
  int32_t comps = 0;
  int32_t comp_bytes = 0;
  int32_t nets = 0;
  int32_t models = 0;
  int32_t version = 0;
};

struct flz_port_rec {
  int32_t port = 0;
  int32_t net = 0;
};

struct flz_inst;  // instance list node of the hierarchy expansion

// One loaded entity.
struct flz_smodel {
  int number = 0;                             // 1 for the top, then in load order
  flz_smo_header header;                      // the top's nets, component count and section size
                                              // include its split ports' nets and DEL elements
  std::string name;                           // as it was loaded by
  std::vector<flz_port_rec> ports;            // port records (the top's after splitting)
  // Component records (smo_component: big-endian int32 words, each record
  // starting with its size), and the offset of each record in that array.
  std::vector<unsigned char> comp_section;
  std::vector<uint32_t> comp_offsets;
  std::vector<std::string> port_names;        // by port number (entry 0 unused)
  std::vector<std::string> comp_names;        // from 0, in component order
  std::vector<std::string> model_names;       // 1..model count (type 1024 + i is name i)
  std::vector<std::string> process_names;     // behaviour processes, .plb order
  int process_count = 0;
  int port_bytes = 0;                         // port records times 8
  int sms_port_count = 0;                     // port count of the .sms header
  int named_nets = 0;
  std::vector<int32_t> net_numbers;           // numbers of the named nets, from 0
  int generics = 0;
  xht_table* generic_table = nullptr;         // generic name -> index (from 0)
  int library = 0;                            // 1 when loaded from a resource library
  std::vector<flz_inst*> instances;           // structural instances (expansion)
  int generic_error = 0;
  // Per component model 1..model count: the entity port number of each
  // declaration position (from 0), or empty when the declaration lists the
  // entity's ports in the entity's order.
  std::vector<std::vector<int32_t>> port_maps;
};

// Module list node.
struct flz_model_node {
  std::string name;
  flz_smodel* model = nullptr;
  flz_model_node* next = nullptr;
};
extern flz_model_node* mdlListId;

// The loaded module of exactly this name (case-sensitive), or null.
flz_smodel* lookup_model(const std::string& name, const flz_model_node* list);
// A new zero-filled record with a copy of `name`, put at the head of the list.
flz_smodel* flzAddSmodel(const std::string& name);

// Word access to a component record at `rec` (big-endian int32 words).
int32_t flz_word(const unsigned char* rec, int index);
void flz_set_word(unsigned char* rec, int index, int32_t value);
inline const unsigned char* flz_comp(const flz_smodel* m, size_t i) {
  return m->comp_section.data() + m->comp_offsets[i];
}
inline unsigned char* flz_comp(flz_smodel* m, size_t i) { return m->comp_section.data() + m->comp_offsets[i]; }
