// The flat design: the flat net table glob_nets and the flat element table
// glob_comps that hierarchy expansion fills, the wired-net stage extends and
// the naming, merging and output stages read. Both are indexed from 1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/flatr/flz_model.h"

// One pin of one flat element: element number and pin index (from 0).
struct flz_pin_link {
  int elem = 0;
  int pin = 0;
};

// One flat net. The driver and fanout lists keep their links in the order
// they were attached; the link attached last is the list's head (back()).
struct flz_glob_net {
  uint8_t pending = 0;    // name waits for a deeper port (UNUSED nets)
  uint8_t port_kind = 0;  // 0 internal, 1 top output, 2 top input, 3 top bidirectional
  int drivers = 0;
  int fanouts = 0;
  int final_number = 0;
  std::string name;
  std::vector<flz_pin_link> driver_list;
  std::vector<flz_pin_link> fanout_list;
};

// One flat element: its record as it will be written (big-endian words,
// first word the record size) and, for a wired element, the driver count
// of the net it resolves.
struct flz_glob_comp {
  int drivers = 0;
  int number = 0;
  int size = 0;
  std::vector<unsigned char> rec;
};

extern std::vector<flz_glob_net> glob_nets;    // entry 0 unused
extern std::vector<flz_glob_comp> glob_comps;  // entry 0 unused
extern int glob_comps_index;                   // last used element number

// Word access to a flat element's record.
inline int32_t flz_cword(const flz_glob_comp& c, int index) { return flz_word(c.rec.data(), index); }
inline int32_t flz_pin_mode(const flz_glob_comp& c, int pin) { return flz_cword(c, 3 + 2 * pin); }
inline int32_t flz_pin_net(const flz_glob_comp& c, int pin) { return flz_cword(c, 4 + 2 * pin); }
inline void flz_set_pin_net(flz_glob_comp& c, int pin, int32_t net) { flz_set_word(c.rec.data(), 4 + 2 * pin, net); }

// Makes sure net number `n` is a valid index of glob_nets (geometric growth).
void flz_reserve_net(int n);
// Appends a flat element with this record and written size; returns its number.
int flz_new_comp(std::vector<unsigned char> rec, int size);
