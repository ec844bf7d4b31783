// Vectors, buses and number lists.
//
// A vector is a named, ordered group of signals read or written together
// (the input vector IN, the print vector, TESTVEC, and the port vectors
// ALLINPUTVEC, ALLOUTPUTVEC, ALLBIDIRVEC and ALLVEC); its entries are nets
// or buses. A bus is a named, ordered group of nets with a display format.
// Number lists (num_descr) and pin-condition lists (pin_cond) are the simple
// lists the simulator and the test generator pass around.
//
// All records come from the core's allocator (zero-filled) and go back with
// m_free; names are own copies freed with their record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct sim_net;
struct pin_cond;

struct sim_bus;

// One column group of a vector: a net (null net: a placeholder column) or a bus.
struct sim_vec_entry {
  sim_vec_entry* next;
  sim_net* net;
  uint32_t kind;  // SIM_VEC_NET or SIM_VEC_BUS
  sim_bus* bus;
};
inline constexpr uint32_t SIM_VEC_NET = 0;
inline constexpr uint32_t SIM_VEC_BUS = 1;

struct sim_vec {
  sim_vec_entry* first;
  sim_vec_entry* last;
  uint8_t* values;    // one logic state per column, 23 = no value; width bytes
  int32_t* columns;   // per circuit input port (port order), its column
  int32_t entries;
  char* name;
  int32_t width;
};

// One member of a bus.
struct sim_bus_member {
  sim_bus_member* next;
  sim_net* net;        // null for an empty member
  sim_net* companion;  // the input side of a split bidirectional port; else the net itself
};

// Bus display formats (the words of the bus command).
enum sim_bus_format : uint32_t {
  SIM_BUS_HEX = 0, SIM_BUS_OCTAL = 1, SIM_BUS_DECIMAL = 2, SIM_BUS_BINARY = 3,
  SIM_BUS_BIDIR = 4, SIM_BUS_JEDEC = 5,
};

struct sim_bus {
  sim_bus_member* first;
  sim_bus_member* last;
  uint32_t format;
  int32_t members;
  char* name;
  int32_t in_in_vec;  // 1 once the bus was added to the IN vector
};

// A number-list cell.
struct num_descr {
  uint8_t flag;  // for the list's owner
  uint8_t skip;  // for the list's owner
  int32_t number;
  num_descr* next;
};

// The process-wide vectors; null until created. The circuit loader makes
// all but print_vec, which the simulator control makes.
extern sim_vec* in_vec;        // IN
extern sim_vec* testvec_vec;   // TESTVEC
extern sim_vec* allinput_vec;  // ALLINPUTVEC
extern sim_vec* alloutput_vec; // ALLOUTPUTVEC
extern sim_vec* allbidir_vec;  // ALLBIDIRVEC
extern sim_vec* print_vec;     // the print vector of the strobe print file

// A new empty vector or bus with its own copy of the name.
sim_vec* sim_new_vec(const char* name);
sim_bus* sim_new_bus(const char* name, uint32_t format);

// Appends a net entry: net 0 a placeholder column; an invalid non-zero net
// nothing. For print_vec the net's printed flag is set. Returns the vector
// (null for null, which is left alone).
sim_vec* sim_add_net_to_vec(sim_vec* vec, int net);
// Appends a bus entry; for print_vec the member nets get the printed flag.
// Returns the vector.
sim_vec* sim_add_bus_to_vec(sim_vec* vec, sim_bus* bus);
// Appends a member with the net and its companion; net 0 an empty member;
// an invalid non-zero net nothing. Nothing for a null bus.
void sim_add_net_to_bus(sim_bus* bus, int net);
// Frees a vector with its entries (a bus entry with its bus), buffers and
// name; nothing for null.
void sim_free_vec(sim_vec* vec);
// Frees a bus with its members and name; nothing for null.
void sim_free_bus(sim_bus* bus);

// Recomputes the width and the column of every input port of in_vec and
// makes a new value buffer (all 23).
void sim_map_in_vec();
// The consistency warnings of IN and TESTVEC (flag 0), or the timeplate
// check of IN (flag set): 22802..22810.
void sim_verify_in_vec_entries(int flag);

// Net entries whose net is `net` plus bus members (of any bus) whose net is it.
int sim_count_net_in_vector(const sim_vec* vec, const sim_net* net);

// Number lists; a null list is empty.
num_descr* sim_get_num_descr_entry(int n, num_descr* list);
int sim_count_num_descr_entry(int n, const num_descr* list);
int sim_count_num_descr_list_length(const num_descr* list);
// A new zeroed cell with number n at the end (or as the head of an empty list).
void sim_add_num_descr_at_tail(int n, num_descr** head);
// A new zeroed cell with number n in front.
void sim_add_num_descr_at_head(int n, num_descr** head);

// Pin-condition lists (the first field of a record is its object number).
pin_cond* sim_get_pin_cond_entry(int n, pin_cond* list);
int sim_count_pin_cond_entry(int n, const pin_cond* list);
// The first record of each object number in a pin-condition list, found
// without a walk: find(n) is sim_get_pin_cond_entry(n, list). Records added
// to the index later count after the list's own; the list must not lose
// records while the index is in use. `objects`, where the caller knows the
// numbers stay below it (a model's gate count), sizes the table; without it
// the table is sized from the list's largest number (records added later
// grow it).
class sim_pin_cond_index {
 public:
  explicit sim_pin_cond_index(pin_cond* list, size_t objects = 0);
  pin_cond* find(int n) const;
  void add(pin_cond* rec);

 private:
  std::vector<pin_cond*> first_;  // by object number
  std::vector<pin_cond*> negative_;  // records of negative numbers, in order
};
int sim_count_pin_cond_list_length(const pin_cond* list);
// Appends a record made by ps_create_pin_cond from the five numbers.
void sim_add_pin_cond_entry(pin_cond** head, int object, int value, int global, int state, int pin);
