// Structural equivalence classes of the fault list (see atg_fault_classes.h).
#include "atg/atg_fault_classes.h"

#include <numeric>
#include <vector>

#include "atg/atg_gate.h"
#include "atg/atg_settings.h"
#include "lib/xpt/xpt_fltio.h"
#include "lib/xpt/xpt_prim.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"

namespace {

// The classes as rings over a running fault number: element el's fault k
// is number first[el] + k; next[n] is the next fault of n's class (n itself
// when the class has one fault).
struct fault_classes {
  bool built = false;
  // Element el's faults take the numbers first[el] up to first[el + 1] - 1, so an element without
  // faults has two equal entries. Entry 0 is unused because elements count from 1.
  std::vector<int> first;  // per element 0..element_count, and one past the end
  std::vector<int> next;
  std::vector<int> element;  // per fault number: its element
};

fault_classes& classes() {
  static fault_classes c;
  return c;
}

// XOR and XNOR are left out because neither input value fixes their output, so no input fault is
// equivalent to an output fault. They can still be joined across a net.
bool gate_kind(int t) {
  return t == AND_GATE || t == NAND_GATE || t == OR_GATE || t == NOR_GATE || t == BUF || t == INV;
}

bool connection_kind(int t) { return gate_kind(t) || t == XOR_GATE || t == XNOR_GATE; }

// The number of element el's fault on pin `pin` stuck at v, or -1.
int fault_number(const fault_classes& c, int el, int pin, int v) {
  const sim_el& e = el_array[el];
  const int net = pin == 1 ? e.pins[0].net : e.pins[pin - 1].net;
  for (int k = 0; k < e.fault_count; ++k) {
    const fault_origin& o = e.faults[k];
    // The net must match as well as the pin and stuck value. A fault absent from the list gives
    // -1, which join ignores.
    if (o.pin == pin && o.stuck_at == v && o.net == net) return c.first[el] + k;
  }
  return -1;
}

// Returns the root that stands for n's class, shortening the path on the way so that later lookups
// take fewer steps.
int find(std::vector<int>& parent, int n) {
  while (parent[n] != n) n = parent[n] = parent[parent[n]];
  return n;
}

void build(fault_classes& c) {
  // Set before the early return, so a run without classes does not come back here; next then stays
  // empty, which the lookup reads as no equivalents.
  c.built = true;
  if (!(podem_flag || scan_flag) || el_array == nullptr || element_count < 1) return;
  // With fault counts 2, 0 and 3 for elements 1 to 3, first[1] to first[4] become 0, 2, 2 and 5,
  // and the last one is the total.
  c.first.assign(static_cast<size_t>(element_count) + 2, 0);
  for (int el = 1; el <= element_count; ++el)
    c.first[el + 1] = c.first[el] + (el_array[el].faults != nullptr ? el_array[el].fault_count : 0);
  const int total = c.first[element_count + 1];
  std::vector<int> parent(total);
  std::iota(parent.begin(), parent.end(), 0);
  auto join = [&](int a, int b) {
    if (a >= 0 && b >= 0) parent[find(parent, a)] = find(parent, b);
  };

  // Drivers and reading pins per net; port nets are never joined across.
  std::vector<int> drivers(static_cast<size_t>(net_count) + 1, 0), readers(drivers.size(), 0);
  std::vector<int> reader_el(drivers.size(), 0), reader_pin(drivers.size(), 0);
  std::vector<bool> port(drivers.size(), false);
  auto valid_net = [&](int n) { return n >= 1 && n <= net_count; };
  for (int p = 1; port_array != nullptr && p <= nbr_PI + nbr_PO; ++p)
    if (valid_net(port_array[p].net)) port[port_array[p].net] = true;
  for (int el = 1; el <= element_count; ++el) {
    const sim_el& e = el_array[el];
    if (e.pins == nullptr) continue;
    for (int k = 0; k < e.outputs + e.inputs; ++k) {
      const int n = e.pins[k].net;
      if (!valid_net(n)) continue;
      if (k < e.outputs) {
        ++drivers[n];
      } else {
        ++readers[n];
        // Holds only the latest reader found, so it is meaningful only where readers[n] is 1, as
        // tested before its use.
        reader_el[n] = el;
        reader_pin[n] = k + 1;
      }
    }
  }

  for (int el = 1; el <= element_count; ++el) {
    const sim_el& e = el_array[el];
    const int t = sim_get_el_primitive_type(el);
    if (e.pins == nullptr || e.faults == nullptr || e.outputs != 1 || !connection_kind(t)) continue;
    if (gate_kind(t)) {
      // Pin 1 is the output and inputs start at pin 2. Joining each input fault to the same output
      // fault also makes the inputs' faults equivalent to one another.
      for (int pin = 2; pin <= e.inputs + 1; ++pin) {
        switch (t) {
          case AND_GATE: join(fault_number(c, el, pin, 0), fault_number(c, el, 1, 0)); break;
          case NAND_GATE: join(fault_number(c, el, pin, 0), fault_number(c, el, 1, 1)); break;
          case OR_GATE: join(fault_number(c, el, pin, 1), fault_number(c, el, 1, 1)); break;
          case NOR_GATE: join(fault_number(c, el, pin, 1), fault_number(c, el, 1, 0)); break;
          default:
            for (int v = 0; v <= 1; ++v)
              join(fault_number(c, el, pin, v), fault_number(c, el, 1, t == INV ? 1 - v : v));
            break;
        }
      }
    }
    const int n = e.pins[0].net;
    // With a second reader, the output fault would disturb both branches but the input fault only
    // one, so the two would differ.
    if (!valid_net(n) || port[n] || drivers[n] != 1 || readers[n] != 1) continue;
    const int r = reader_el[n];
    const sim_el& re = el_array[r];
    if (re.faults == nullptr || re.outputs != 1 || !connection_kind(sim_get_el_primitive_type(r))) continue;
    for (int v = 0; v <= 1; ++v) join(fault_number(c, el, 1, v), fault_number(c, r, reader_pin[n], v));
  }

  c.next.resize(total);
  c.element.resize(total);
  std::vector<int> last(total, -1);  // per class root: the latest fault put on its ring
  for (int el = 1; el <= element_count; ++el)
    for (int n = c.first[el]; n < c.first[el + 1]; ++n) c.element[n] = el;
  for (int n = 0; n < total; ++n) {
    const int root = find(parent, n);
    if (last[root] < 0) {
      c.next[n] = n;
    } else {
      // Inserts n after the latest member, keeping the ring closed. For class members 0, 2 and 5
      // the links end as 0 to 2, 2 to 5 and 5 to 0.
      c.next[n] = c.next[last[root]];
      c.next[last[root]] = n;
    }
    last[root] = n;
  }
}

}  // namespace

void atg_for_each_equivalent(int element, int index, const std::function<void(fault_id)>& mark) {
  fault_classes& c = classes();
  if (!c.built) build(c);
  if (c.next.empty() || element < 1 || element > element_count) return;
  const int self = c.first[element] + index;
  if (index < 0 || self >= c.first[element + 1]) return;
  // Starts after the fault itself and stops on returning to it, so a class of one fault makes no
  // call.
  for (int n = c.next[self]; n != self; n = c.next[n]) {
    const int el = c.element[n];
    const int k = n - c.first[el];
    // The status is read just before each call, so a fault whose status an earlier mark changed is
    // skipped.
    if (el_array[el].faults[k].status == UNDETECTED) mark(make_fault_id(el, k));
  }
}
