// Vectors, buses and number lists (see sim_vec.h).
#include "sim/sim_vec.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_pools.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"

// Builds singly linked lists of nets and buses and turns the IN vector into a flat column layout.
// Callers create a vector or bus, append to it through tail pointers, then run sim_map_in_vec,
// which gives each circuit input port a column and allocates a fresh value buffer. The verify pass
// reads the same lists and only issues warnings. A vector owns the buses appended to it, so
// freeing the vector frees them too. The number-list and pin-condition helpers are independent of
// the vectors and keep no state outside the lists or index they are given.
sim_vec* in_vec = nullptr;
sim_vec* testvec_vec = nullptr;
sim_vec* allinput_vec = nullptr;
sim_vec* alloutput_vec = nullptr;
sim_vec* allbidir_vec = nullptr;
sim_vec* print_vec = nullptr;

namespace {

// No constructor runs here: the record is usable because zero bytes mean null links, zero counts
// and kind SIM_VEC_NET. Release it with m_free and the same sizeof(T).
template <class T>
T* new_record() {
  return static_cast<T*>(m_alloc(sizeof(T)));
}

// The net number of a net record of net_array.
int net_number(const sim_net* n) { return static_cast<int>(n - net_array); }

bool is_supply(const sim_net* n) { return (n->flags & (SIM_NET_SUPPLY0 | SIM_NET_SUPPLY1)) != 0; }
bool bidir_format(const sim_bus* b) { return b->format == SIM_BUS_BIDIR || b->format == SIM_BUS_JEDEC; }

// The nets of one vector, counted once per call instead of once per net
// looked up (the checks below run before every applied vector, and a
// count per lookup made them quadratic in the number of inputs).
class vec_tally {
 public:
  // Takes a snapshot, so entries appended to the vector afterwards are not counted. Repeated nets
  // are kept, as the repeats are what gets counted, and sorting puts them side by side for the
  // binary search. Placeholders and empty members are left out.
  explicit vec_tally(const sim_vec* vec) {
    for (const sim_vec_entry* e = vec ? vec->first : nullptr; e; e = e->next) {
      if (e->kind == SIM_VEC_NET) {
        if (e->net) all_.push_back(e->net);
        continue;
      }
      // Members of bidir and jedec buses go into both lists, so bidir_ is a subset of all_ and
      // adding the two counts for the same net would count it twice.
      const bool bidir = e->bus && bidir_format(e->bus);
      for (const sim_bus_member* m = e->bus ? e->bus->first : nullptr; m; m = m->next) {
        if (!m->net) continue;
        all_.push_back(m->net);
        if (bidir) bidir_.push_back(m->net);
      }
    }
    std::sort(all_.begin(), all_.end());
    std::sort(bidir_.begin(), bidir_.end());
  }

  // Occurrences of `net` as a net entry or a member of any bus
  // (sim_count_net_in_vector).
  int count(const sim_net* net) const { return occurrences(all_, net); }
  // Occurrences of `net` among the members of bidir and jedec buses.
  int in_bidir_buses(const sim_net* net) const { return occurrences(bidir_, net); }

 private:
  // The width of the equal range is the count: in the sorted list a, b, b, c, looking up b gives
  // hi - lo = 2, and a net that is absent gives an empty range and 0.
  static int occurrences(const std::vector<const sim_net*>& v, const sim_net* net) {
    const auto [lo, hi] = std::equal_range(v.begin(), v.end(), net);
    return static_cast<int>(hi - lo);
  }

  std::vector<const sim_net*> all_, bidir_;
};

// The duplicate check of one vector's entries (warnings net_msg, member_msg).
void check_duplicates(const sim_vec* vec, const vec_tally& tally, const char* vec_name, int net_msg,
                      int member_msg) {
  // Runs once per occurrence, so a net listed twice is warned about twice, each time with a total
  // of 2.
  auto report = [&](const sim_net* x, int msg) {
    int total = tally.count(x);
    // A split bidirectional port has two nets, and a bidir or jedec bus may list the output one
    // while still driving this input. One entry of the input net plus one such bus member makes a
    // total of 2 and a warning, although neither net is repeated. The comparison with the net's
    // own number avoids counting it twice when there is no separate output net.
    if (x->port_kind == SIM_PORT_INPUT && (x->flags & SIM_NET_SPLIT_BIDIR)) {
      int out = sim_get_bid_output_net_num(net_number(x));
      if (out != net_number(x)) total += tally.in_bidir_buses(&net_array[out]);
    }
    if (total > 1)
      sim_xpt_err(2, msg, "The %s vector contains %d entries of %s.\nThe last value in the vector data will be used.",
                  vec_name, total, sim_get_net_name(net_number(x)));
  };
  for (const sim_vec_entry* e = vec ? vec->first : nullptr; e; e = e->next) {
    if (e->kind == SIM_VEC_NET) {
      if (e->net) report(e->net, net_msg);
    } else if (e->bus) {
      for (const sim_bus_member* m = e->bus->first; m; m = m->next)
        if (m->net) report(m->net, member_msg);
    }
  }
}

}  // namespace

sim_vec* sim_new_vec(const char* name) {
  auto* v = new_record<sim_vec>();
  v->name = strsave(name ? name : "");
  return v;
}

sim_bus* sim_new_bus(const char* name, uint32_t format) {
  auto* b = new_record<sim_bus>();
  b->name = strsave(name ? name : "");
  b->format = format;
  return b;
}

// Relies on the new entry's next being null from the zero-filled allocation; an entry taken from
// another list would bring its tail along and leave last and the entry count wrong.
static void append_entry(sim_vec* vec, sim_vec_entry* e) {
  if (vec->last) vec->last->next = e;
  else vec->first = e;
  vec->last = e;
  ++vec->entries;
}

sim_vec* sim_add_net_to_vec(sim_vec* vec, int net) {
  if (vec == nullptr) return nullptr;
  sim_net* n = nullptr;
  if (net != 0) {
    n = sim_get_valid_net_ptr(net);
    // Returning before the allocation leaves the vector unchanged, so an invalid net takes no
    // column, whereas net 0 goes on to append an entry that does.
    if (n == nullptr) return vec;
    if (vec == print_vec) n->flags |= SIM_NET_PRINTED;
  }
  auto* e = new_record<sim_vec_entry>();
  e->net = n;
  e->kind = SIM_VEC_NET;
  append_entry(vec, e);
  return vec;
}

// The vector takes over the bus, and sim_free_vec will free it, so one bus must not be appended to
// two vectors or freed separately. Fill the bus first when adding to print_vec: the printed flag
// is set on the members present now, and sim_add_net_to_bus does not set it later.
sim_vec* sim_add_bus_to_vec(sim_vec* vec, sim_bus* bus) {
  if (vec == nullptr) return nullptr;
  auto* e = new_record<sim_vec_entry>();
  e->kind = SIM_VEC_BUS;
  e->bus = bus;
  append_entry(vec, e);
  if (vec == print_vec && bus)
    for (sim_bus_member* m = bus->first; m; m = m->next)
      if (m->net) m->net->flags |= SIM_NET_PRINTED;
  return vec;
}

void sim_add_net_to_bus(sim_bus* bus, int net) {
  if (bus == nullptr) return;
  sim_net* n = nullptr;
  sim_net* companion = nullptr;
  if (net != 0) {
    n = sim_get_valid_net_ptr(net);
    if (n == nullptr) return;
    // Resolved once here and stored, so sim_map_in_vec can match a bus member to an input port by
    // comparing pointers.
    companion = &net_array[sim_get_bid_input_net_num(net)];
  }
  auto* m = new_record<sim_bus_member>();
  m->net = n;
  m->companion = companion;
  if (bus->last) bus->last->next = m;
  else bus->first = m;
  bus->last = m;
  ++bus->members;
}

void sim_free_bus(sim_bus* bus) {
  if (bus == nullptr) return;
  for (sim_bus_member* m = bus->first; m;) {
    // The link has to be read before the member is freed.
    sim_bus_member* next = m->next;
    m_free(m, sizeof(*m));
    m = next;
  }
  if (bus->name) m_free(bus->name, std::strlen(bus->name) + 1);
  m_free(bus, sizeof(*bus));
}

void sim_free_vec(sim_vec* vec) {
  if (vec == nullptr) return;
  for (sim_vec_entry* e = vec->first; e;) {
    sim_vec_entry* next = e->next;
    if (e->kind == SIM_VEC_BUS) sim_free_bus(e->bus);
    m_free(e, sizeof(*e));
    e = next;
  }
  if (vec->values) m_free(vec->values, static_cast<size_t>(vec->width));
  // The size is recomputed from in_pin_count, so that count must still be what it was when
  // sim_map_in_vec allocated the array.
  if (vec->columns) m_free(vec->columns, sizeof(int32_t) * static_cast<size_t>(in_pin_count + 1));
  if (vec->name) m_free(vec->name, std::strlen(vec->name) + 1);
  m_free(vec, sizeof(*vec));
}

// Columns are numbered in list order. With net A, a bus of three members and net B, A gets column
// 0, the members 1 to 3 and B column 4, for a width of 5; an input port found in none of them then
// gets column 5 and the width becomes 6. Call it again after changing IN, since appending updates
// neither columns nor width.
void sim_map_in_vec() {
  if (in_vec == nullptr) return;
  int width = 0;
  for (const sim_vec_entry* e = in_vec->first; e; e = e->next)
    width += e->kind == SIM_VEC_BUS ? (e->bus ? e->bus->members : 0) : 1;
  // Allocated on the first call and reused afterwards, which assumes the number of input ports
  // does not change in between.
  if (in_vec->columns == nullptr)
    in_vec->columns = static_cast<int32_t*>(m_alloc(sizeof(int32_t) * static_cast<size_t>(in_pin_count + 1)));
  // Ports are numbered from 1 in in_port_list, but columns is indexed from 0. A port without a net
  // skips the search and gets a column of its own.
  for (int i = 1; i <= in_pin_count; ++i) {
    int net = in_port_list ? in_port_list[i].net : 0;
    int column = -1;
    if (net != 0) {
      const sim_net* n = &net_array[net];
      int col = 0;
      // The search does not stop at a match, so with duplicate entries the last column wins.
      // Placeholders and empty members match nothing but still advance col, keeping it in step
      // with the width counted above.
      for (const sim_vec_entry* e = in_vec->first; e; e = e->next) {
        if (e->kind == SIM_VEC_NET) {
          if (e->net == n) column = col;
          ++col;
          continue;
        }
        for (const sim_bus_member* m = e->bus ? e->bus->first : nullptr; m; m = m->next, ++col)
          if (m->net == n || (bidir_format(e->bus) && m->companion == n)) column = col;
      }
    }
    if (column < 0) column = width++;
    in_vec->columns[i - 1] = column;
  }
  // The old buffer is freed with the old width, so this must come before width is overwritten.
  // Values held from before the remapping are lost.
  if (in_vec->values) m_free(in_vec->values, static_cast<size_t>(in_vec->width));
  in_vec->width = width;
  in_vec->values = static_cast<uint8_t*>(m_alloc(static_cast<size_t>(width > 0 ? width : 1)));
  std::memset(in_vec->values, LOGIC_STATE_NONE, static_cast<size_t>(width));
}

void sim_verify_in_vec_entries(int flag) {
  // The two modes are exclusive: a nonzero flag checks timeplate channels only and returns before
  // any tally is built. Supply nets are exempt in both modes.
  if (flag) {
    for (const sim_vec_entry* e = in_vec ? in_vec->first : nullptr; e; e = e->next) {
      auto check = [](const sim_net* n, int msg) {
        if (n && !is_supply(n) && sim_get_net_timepl_chan_ptr(net_number(n)) == nullptr)
          sim_xpt_err(2, msg,
                      "The %s vector contains net %s,\nbut no timeplate channel was found for this net. "
                      "Stimulus/response ignored for this net.",
                      "IN", sim_get_net_name(net_number(n)));
      };
      if (e->kind == SIM_VEC_NET) check(e->net, 22809);
      else
        for (const sim_bus_member* m = e->bus ? e->bus->first : nullptr; m; m = m->next) check(m->net, 22810);
    }
    return;
  }
  const vec_tally in(in_vec), testvec(testvec_vec);
  for (const sim_vec_entry* e = allinput_vec ? allinput_vec->first : nullptr; e; e = e->next) {
    if (e->kind != SIM_VEC_NET || !e->net || is_supply(e->net)) continue;
    int c = sim_get_bid_input_net_num(net_number(e->net));
    const sim_net* cn = &net_array[c];
    // An input pin counts as present if its input-side net appears anywhere, or if the net listed
    // in ALLINPUTVEC is a member of a bidir or jedec bus. That net in a bus of another format is
    // not enough when the two differ.
    if (in.count(cn) == 0 && in.in_bidir_buses(e->net) == 0)
      sim_xpt_err(2, 22802, "Vector %s does not contain input pin %s.", "IN", sim_get_net_name(c));
    if (testvec.count(cn) == 0 && testvec.in_bidir_buses(e->net) == 0)
      sim_xpt_err(2, 22803, "Vector %s does not contain input pin %s.", "TESTVEC", sim_get_net_name(c));
  }
  check_duplicates(in_vec, in, "IN", 22804, 22805);
  check_duplicates(testvec_vec, testvec, "TESTVEC", 22806, 22807);
}

// Walks the whole vector on each call, which suits single lookups; vec_tally serves repeated ones.
// Unlike the tally, a null net here counts placeholders and empty members.
int sim_count_net_in_vector(const sim_vec* vec, const sim_net* net) {
  int count = 0;
  for (const sim_vec_entry* e = vec ? vec->first : nullptr; e; e = e->next) {
    if (e->kind == SIM_VEC_NET) {
      if (e->net == net) ++count;
    } else {
      for (const sim_bus_member* m = e->bus ? e->bus->first : nullptr; m; m = m->next)
        if (m->net == net) ++count;
    }
  }
  return count;
}

num_descr* sim_get_num_descr_entry(int n, num_descr* list) {
  for (; list; list = list->next)
    if (list->number == n) return list;
  return nullptr;
}

int sim_count_num_descr_entry(int n, const num_descr* list) {
  int count = 0;
  for (; list; list = list->next) count += list->number == n;
  return count;
}

int sim_count_num_descr_list_length(const num_descr* list) {
  int count = 0;
  for (; list; list = list->next) ++count;
  return count;
}

void sim_add_num_descr_at_tail(int n, num_descr** head) {
  auto* cell = new_record<num_descr>();
  cell->number = n;
  // Walking a pointer to the link, not to the cell, lets an empty list and a filled one share the
  // same store. Each append walks the whole list, so building a long list this way takes quadratic
  // time.
  num_descr** p = head;
  while (*p) p = &(*p)->next;
  *p = cell;
}

void sim_add_num_descr_at_head(int n, num_descr** head) {
  auto* cell = new_record<num_descr>();
  cell->number = n;
  cell->next = *head;
  *head = cell;
}

pin_cond* sim_get_pin_cond_entry(int n, pin_cond* list) {
  for (; list; list = list->next)
    if (list->object == n) return list;
  return nullptr;
}

// For objects 7, 3, 7 and no given bound, the table gets 8 slots and slot 7 holds the first of the
// two records, because the list is added in order. A list with only negative numbers leaves the
// table empty.
sim_pin_cond_index::sim_pin_cond_index(pin_cond* list, size_t objects) {
  // Without a bound from the caller the table is sized once from the
  // list's largest number, not grown record by record.
  if (objects == 0)
    for (const pin_cond* r = list; r; r = r->next)
      if (r->object >= 0) objects = std::max(objects, static_cast<size_t>(r->object) + 1);
  first_.assign(objects, nullptr);
  for (; list; list = list->next) add(list);
}

pin_cond* sim_pin_cond_index::find(int n) const {
  if (n < 0) {
    for (pin_cond* rec : negative_)
      if (rec->object == n) return rec;
    return nullptr;
  }
  // A number beyond the table means no record was added for it, so it gives null like an empty
  // slot.
  return static_cast<size_t>(n) < first_.size() ? first_[static_cast<size_t>(n)] : nullptr;
}

void sim_pin_cond_index::add(pin_cond* rec) {
  if (rec->object < 0) {
    negative_.push_back(rec);
    return;
  }
  const auto n = static_cast<size_t>(rec->object);
  // A bound that was too small costs a reallocation, not a lost record. Pointers returned by find
  // stay valid, as only the slots move.
  if (n >= first_.size()) first_.resize(n + 1, nullptr);
  // An occupied slot is kept, so a later duplicate never replaces the first record.
  if (first_[n] == nullptr) first_[n] = rec;
}

int sim_count_pin_cond_entry(int n, const pin_cond* list) {
  int count = 0;
  for (; list; list = list->next) count += list->object == n;
  return count;
}

int sim_count_pin_cond_list_length(const pin_cond* list) {
  int count = 0;
  for (; list; list = list->next) ++count;
  return count;
}

// Appending keeps earlier records first, so sim_get_pin_cond_entry still finds the older of two
// with the same object. An existing sim_pin_cond_index does not see the new record until it is
// passed to add.
void sim_add_pin_cond_entry(pin_cond** head, int object, int value, int global, int state, int pin) {
  pin_cond* r = ps_create_pin_cond(object, value, global, state, pin);
  pin_cond** p = head;
  while (*p) p = &(*p)->next;
  *p = r;
}
