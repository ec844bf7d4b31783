// Element delay summary (see sim_el_delays.h).
#include "sim/control/sim_el_delays.h"

#include <algorithm>
#include <cstdint>

#include "lib/xpt/xpt_prim.h"
#include "sim/kernel/sim_pp_delay.h"
#include "sim/sim_model.h"

namespace {

// Sums over one class of records; rise takes 0->1 and Z->1, fall 1->0 and
// Z->0, turn-off 1->Z and 0->Z; each record counts twice.
struct delay_sums {
  double rise = 0, fall = 0, off = 0;
  int count = 0;
  void add(const pp_delay_path& p) {
    rise += static_cast<double>(p.delay[0]) + static_cast<double>(p.delay[3]);
    fall += static_cast<double>(p.delay[1]) + static_cast<double>(p.delay[5]);
    off += static_cast<double>(p.delay[4]) + static_cast<double>(p.delay[2]);
    count += 2;
  }
};

uint32_t truncate_delay(double d) {
  if (!(d > 0)) return 0;
  if (d >= 4294967295.0) return UINT32_MAX;
  return static_cast<uint32_t>(d);
}

}  // namespace

void sim_summarize_el_delays(sim_el* el) {
  delay_sums base, added;
  for (const pp_delay_path* p = sim_el_supp_of(el).pp_delays; p != nullptr; p = p->next) {
    if ((p->kind & 0xC0) == 0) base.add(*p);
    else added.add(*p);
  }
  // A list of added records only has no base average: the added average
  // alone is used (never a division by zero).
  double rise = 0, fall = 0, off = 0;
  if (base.count > 0) rise = base.rise / base.count, fall = base.fall / base.count, off = base.off / base.count;
  if (added.count > 0) {
    rise += added.rise / added.count;
    fall += added.fall / added.count;
    off += added.off / added.count;
  }
  const uint32_t r = truncate_delay(rise), f = truncate_delay(fall);
  uint32_t t = truncate_delay(off);
  uint32_t m = std::min(r, f);
  const bool three_values = el->type >= 1 && el->type <= 127 && kyp_prim[el->type].delay_count == 3;
  if (three_values) m = std::min(m, t);
  else t = 0;
  el->delay[0] = f;
  el->delay[1] = r;
  el->delay[2] = t;
  el->delay[3] = m;
}
