// The standard port vectors and buses of a loaded circuit (see
// sim_read_circuit.h).
#include <cstring>

#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_pools.h"
#include "lib/xpt/sim_symtab.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_read_circuit.h"
#include "sim/sim_vec.h"

namespace {

// Sorts the ports of a loaded circuit into the standard vectors and buses, and makes the input
// port list and stimulus buffers that go with them. The port array, the net flags and the pin
// counts must be complete before the build starts. A rebuild frees the old records and makes new
// ones, but keeps the symbols and points them at the new records.
enum { kAllInputVec, kAllOutputVec, kAllBidirVec, kAllVec, kIn, kTestVec, kVecCount };
enum { kAllInput, kAllOutput, kAllBidir, kAllBidirIn, kAll, kBusCount };
// Both name tables follow the order of their enum, since one index selects the name, the new
// record and the symbol.
const char* const kVecNames[kVecCount] = {"ALLINPUTVEC", "ALLOUTPUTVEC", "ALLBIDIRVEC", "ALLVEC", "IN", "TESTVEC"};
const char* const kBusNames[kBusCount] = {"ALLINPUT", "ALLOUTPUT", "ALLBIDIR", "ALLBIDIRIN", "ALL"};

// The symbols of the standard vectors and buses, kept across rebuilds so
// that names that commands hold stay valid.
struct PortSymbols {
  bool made = false;
  sim_symbol* vec[kVecCount] = {};
  sim_symbol* bus[kBusCount] = {};
};
PortSymbols symbols;

// The symbols keep the released addresses until the end of the rebuild points them elsewhere. A
// bus symbol may hold null, because an empty bus is dropped; vectors are kept even when empty.
void free_old() {
  for (sim_symbol* s : symbols.vec)
    if (s) sim_free_vec(static_cast<sim_vec*>(s->value.ptr));
  for (sim_symbol* s : symbols.bus)
    if (s && s->value.ptr) sim_free_bus(static_cast<sim_bus*>(s->value.ptr));
}

bool supply_tied(const sim_net& n) { return (n.flags & (SIM_NET_SUPPLY0 | SIM_NET_SUPPLY1)) != 0; }

}  // namespace

void sim_create_port_arrays() {
  if (symbols.made) free_old();
  sim_vec* vec[kVecCount];
  sim_bus* bus[kBusCount];
  for (int i = 0; i < kVecCount; ++i) vec[i] = sim_new_vec(kVecNames[i]);
  for (int i = 0; i < kBusCount; ++i) bus[i] = sim_new_bus(kBusNames[i], SIM_BUS_HEX);

  const int total = in_pin_count + out_pin_count;
  int inputs = 0, outputs = 0;
  for (int port = 1; port <= total; ++port) {
    const sim_port& p = port_array[port];
    if (p.kind == SIM_PORT_INPUT) {
      ++inputs;
      const sim_net& n = net_array[p.net];
      // A bidirectional port split into two nets is represented by its output net in the vectors
      // and in ALL and ALLBIDIR. Only ALLBIDIRIN takes the input net, and the buses ALLINPUT and
      // ALLOUTPUT leave the port out.
      if (n.port_kind == SIM_PORT_INPUT && (n.flags & SIM_NET_SPLIT_BIDIR)) {
        int o = sim_get_bid_output_net_num(p.net);
        sim_add_net_to_vec(vec[kAllInputVec], o);
        sim_add_net_to_vec(vec[kAllVec], o);
        sim_add_net_to_bus(bus[kAll], o);
        sim_add_net_to_vec(vec[kAllOutputVec], o);
        sim_add_net_to_vec(vec[kAllBidirVec], o);
        sim_add_net_to_bus(bus[kAllBidir], o);
        sim_add_net_to_bus(bus[kAllBidirIn], p.net);
      } else {
        sim_add_net_to_vec(vec[kAllInputVec], p.net);
        sim_add_net_to_bus(bus[kAllInput], p.net);
        sim_add_net_to_vec(vec[kAllVec], p.net);
        sim_add_net_to_bus(bus[kAll], p.net);
      }
    } else if (p.kind == SIM_PORT_OUTPUT) {
      ++outputs;
      const sim_net& n = net_array[p.net];
      // Counted but not added: the input branch has already entered the output net, which would
      // otherwise appear twice in ALLOUTPUTVEC and ALLVEC.
      if (n.port_kind == SIM_PORT_OUTPUT && (n.flags & SIM_NET_SPLIT_BIDIR)) continue;
      sim_add_net_to_vec(vec[kAllOutputVec], p.net);
      sim_add_net_to_bus(bus[kAllOutput], p.net);
      sim_add_net_to_vec(vec[kAllVec], p.net);
      sim_add_net_to_bus(bus[kAll], p.net);
    }
  }
  // A port number that no record named has kind 0 and is counted on neither side. With 2 outputs
  // declared and one of them unnamed, outputs ends at 1 and the check below reports it.
  if (inputs != in_pin_count)
    sim_xpt_err(4, 21645, "Invalid circuit input pin count in ckt\n(or virtual TM 0/1 and TPO ckt).");
  if (outputs != out_pin_count)
    sim_xpt_err(4, 21609, "Invalid circuit output pin count in ckt\n(or virtual TM 0/1 and TPO ckt).");

  // IN and TESTVEC: every input port net not tied to a supply, in port order.
  if (in_port_list) m_free(in_port_list, 0);
  in_port_list = static_cast<sim_in_port*>(m_alloc(sizeof(sim_in_port) * (static_cast<size_t>(in_pin_count) + 1)));
  int listed = 0;
  for (int port = 1; port <= total; ++port) {
    const sim_port& p = port_array[port];
    // Split ports enter here with their input net, unlike in ALLINPUTVEC. Tied inputs leave no gap
    // in the numbering: if the second of three inputs is tied, the third becomes entry 2.
    if (p.kind != SIM_PORT_INPUT || supply_tied(net_array[p.net])) continue;
    sim_add_net_to_vec(vec[kIn], p.net);
    sim_add_net_to_vec(vec[kTestVec], p.net);
    // Keeps the writes inside the list, whose last index is in_pin_count.
    if (listed < in_pin_count) {
      ++listed;
      in_port_list[listed] = sim_in_port{static_cast<int16_t>(listed), 1, p.net};
    }
  }
  if (vec[kIn]->entries == 0)
    sim_xpt_err(atpg_flag ? 4 : 2, 21608, "Vector %s does not contain any ports.", "IN");
  sim_vec* in = vec[kIn];
  in->width = in_pin_count;
  // Asks for at least one byte, so a circuit without inputs does not make a zero-size request.
  in->values = static_cast<uint8_t*>(m_alloc(static_cast<size_t>(in_pin_count > 0 ? in_pin_count : 1)));
  // 23 is no state code, so each value reads as not yet given.
  std::memset(in->values, LOGIC_STATE_NONE, static_cast<size_t>(in_pin_count));
  in->columns = static_cast<int32_t*>(m_alloc(sizeof(int32_t) * (static_cast<size_t>(in_pin_count) + 1)));
  for (int i = 0; i <= in_pin_count; ++i) in->columns[i] = i;

  // Install the names on the first call; later, point the symbols at the new records.
  for (int i = 0; i < kVecCount; ++i) {
    if (!symbols.made) symbols.vec[i] = sim_install(kVecNames[i], SIM_SYM_VECTOR, sim_symbol_value(vec[i]));
    else if (symbols.vec[i]) symbols.vec[i]->value.ptr = vec[i];
  }
  for (int i = 0; i < kBusCount; ++i) {
    // An empty bus gets no symbol on the first build; on a rebuild, a symbol it already has is set
    // to null.
    bool empty = bus[i]->members == 0;
    if (empty) {
      sim_free_bus(bus[i]);
      bus[i] = nullptr;
    }
    if (!symbols.made) {
      if (!empty) symbols.bus[i] = sim_install(kBusNames[i], SIM_SYM_BUS, sim_symbol_value(bus[i]));
    } else if (symbols.bus[i]) {
      symbols.bus[i]->value.ptr = bus[i];
    }
  }
  // Set only after both loops, which use it to choose between installing a symbol and redirecting
  // it.
  symbols.made = true;
  // These globals need renewing on each build, as the records they pointed to were freed at the
  // start.
  allinput_vec = vec[kAllInputVec];
  alloutput_vec = vec[kAllOutputVec];
  allbidir_vec = vec[kAllBidirVec];
  in_vec = vec[kIn];
  testvec_vec = vec[kTestVec];

  size_t buffer = static_cast<size_t>(in_pin_count) + 4;
  if (vector_array) m_free(vector_array, buffer);
  if (old_vector_array) m_free(old_vector_array, buffer);
  if (incoming_vector_array) m_free(incoming_vector_array, buffer);
  vector_array = alloc_vector_array();
  old_vector_array = alloc_vector_array();
  incoming_vector_array = alloc_vector_array();
  // Incoming stimulus starts as the letter X, the unknown state, and not as a state code, because
  // these buffers hold characters.
  std::memset(incoming_vector_array, 'X', static_cast<size_t>(in_pin_count) + 1);
}
