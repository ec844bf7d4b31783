// The zone of the faulty machines: the elements whose pending fault input
// counts the fault stage of a delta may read, and the nets whose good
// events must raise those counts in fast mode.
//
// A good event raises the pending fault input count of each sensitive
// fanout element, and the fault stage lowers it again as it passes over
// the event; the count is read only at an element that holds a faulty
// machine (a fault effect, or a fault origin), at a fanout of a net whose
// driver holds one, and at a fanout of a net that carries a fault event.
// For any other element the two steps cancel (every input pin is
// sensitive, or the element is in the zone), so a net none of whose
// fanouts is in the zone, and whose driver holds no machine, costs its good
// event exactly what it costs the logic simulator, and the fault stage
// passes over it.
//
// The zone is kept on the elements and nets themselves (their fault_zone
// bytes). It holds, until the fault list or the model changes, or enough
// faults have been dropped or enough elements have joined it since it was
// made (sim_fault_zone_faults_dropped):
//  - every element holding a faulty machine when it was made (a fault
//    effect, or a fault origin that is not quiet, sim_fault_goods.h), with
//    a fault effect once since, with an origin simulated again since, or
//    with an input pin that is not sensitive;
//  - the fanouts of the output nets of those holders (a fault event from
//    them reaches those fanouts);
// and, for one delta only, the fanouts of each net with a good event of
// that delta whose driver is in the zone, from that event on (the driver
// may gain a machine before the fault stage passes over the event, and
// then every fanout is updated). A net counts when one of its fanouts is
// in the zone.
#pragma once

#include <cstdint>

#include "sim/sim_model.h"

// Bits of a net's fault_zone byte.
inline constexpr uint8_t SIM_ZONE_COUNT = 0x01;         // a fanout is in the zone
inline constexpr uint8_t SIM_ZONE_DRIVER = 0x02;        // a driver is in the zone
inline constexpr uint8_t SIM_ZONE_FANOUTS = 0x04;       // every fanout is in the zone
inline constexpr uint8_t SIM_ZONE_COUNT_NOW = 0x08;     // the same three for this delta only
inline constexpr uint8_t SIM_ZONE_DRIVER_NOW = 0x10;
inline constexpr uint8_t SIM_ZONE_FANOUTS_NOW = 0x20;
inline constexpr uint8_t SIM_ZONE_PROMOTE = 0x40;       // a driver in, not every fanout: see sim_fault_zone_promote
inline constexpr uint8_t SIM_ZONE_COUNTS = SIM_ZONE_COUNT | SIM_ZONE_COUNT_NOW;

// Bits of an element's fault_zone byte.
inline constexpr uint8_t SIM_ZONE_IN = 0x01;       // in the zone
inline constexpr uint8_t SIM_ZONE_HOLDER = 0x02;   // has held a machine: its output nets' fanouts are in
inline constexpr uint8_t SIM_ZONE_IN_NOW = 0x04;   // in the zone for this delta only

// Makes the zone anew at its next use (a new fault list; called by
// sim_quiet_origins_forget).
void sim_fault_zone_forget();

// Makes the zone when it was forgotten, or the model changed or moved
// since it was made (sim_model_revision); the chain of a delta's good
// events calls it before its first event. False when every net with
// fanouts counts (every fault list's origins everywhere): the chain then
// counts at every fanout, which is the same.
bool sim_fault_zone_ready();

// A good event of this delta on net n, whose bits hold
// SIM_ZONE_PROMOTE: every fanout of n joins the zone for the rest of the
// delta. Returns n's bits after.
uint8_t sim_fault_zone_promote(int n);

// The collection of dropped faults found `dropped` faults dropped from
// simulation (a sum that only grows while the fault list stays); called by
// every collection. Once a sixteenth of the origins has been dropped since
// the zone was made, or as many elements have joined it as holders since
// as it was made with (and at least 16), it is made anew at its next use,
// without the elements whose origins have all gone quiet and that hold no
// effect.
void sim_fault_zone_faults_dropped(int64_t dropped);

// Element `el` gains a fault effect (called where every effect is made):
// it and its output nets' fanouts join the zone.
void sim_fault_zone_mark_holder(sim_el* el);
inline void sim_fault_zone_gains_effect(sim_el* el) {
  if (!(el->fault_zone & SIM_ZONE_HOLDER)) sim_fault_zone_mark_holder(el);
}

// The end of a delta's fault stage: what joined the zone for the delta
// leaves it.
void sim_fault_zone_end_delta();

// Whether fast mode's good events raise pending fault input counts only
// inside the zone (the default) or at every sensitive fanout, as accurate
// mode's do (tests compare the two).
void sim_fault_zone_use(bool on);
bool sim_fault_zone_used();
