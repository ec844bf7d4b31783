#include "tools/flatr/flz_flat.h"

#include <new>

#include "tools/flatr/flz_messages.h"

std::vector<flz_glob_net> glob_nets;
std::vector<flz_glob_comp> glob_comps;
int glob_comps_index = 0;

void flz_reserve_net(int n) {
  if (static_cast<size_t>(n) < glob_nets.size()) return;
  try {
    glob_nets.resize(static_cast<size_t>(n) + 1);
  } catch (const std::bad_alloc&) {
    flzError(-725, static_cast<int>(sizeof(flz_glob_net) * 50));
  }
}

int flz_new_comp(std::vector<unsigned char> rec, int size) {
  const int number = ++glob_comps_index;
  try {
    if (static_cast<size_t>(number) >= glob_comps.size()) glob_comps.resize(static_cast<size_t>(number) + 1);
  } catch (const std::bad_alloc&) {
    flzError(-725, static_cast<int>(sizeof(flz_glob_comp) * 50));
  }
  flz_glob_comp& c = glob_comps[static_cast<size_t>(number)];
  c.number = number;
  c.size = size;
  c.rec = std::move(rec);
  return number;
}
