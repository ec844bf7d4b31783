// The implication of a restored time frame, remembered within one target
// (see atg_frame_memo.h).
#include "atg/atg_frame_memo.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "atg/atg_dalg.h"
#include "atg/atg_fault_loop.h"
#include "atg/atg_gate.h"
#include "atg/atg_search_lists.h"
#include "atg/atg_seq_imply.h"

namespace {

// Per gate in the starting state: good and faulty value, effect mark,
// frontier marks and queue marks.
constexpr std::size_t GATE_BYTES = 5;

// One gate the implication changed, as it left it.
struct gate_change {
  int32_t gate;
  int8_t good;
  int8_t faulty;
  int8_t relation;
  int8_t jmarks;
};

// Starting state (gates, then the queue in order) to the changes its
// implication made.
std::unordered_map<std::string, std::vector<gate_change>> remembered;
std::size_t remembered_bytes = 0;
// Past this the memory goes back and remembering starts afresh.
constexpr std::size_t MAX_BYTES = std::size_t{64} << 20;

std::string key;  // reused for every starting state

// Lookups and replays within the target. Where the search rarely comes back
// to a state, building and keeping the starting states costs more than the
// replays save: after TRIAL lookups with fewer than one replay in
// MIN_SHARE, the target's frames are implied without remembering.
constexpr long TRIAL = 128;
constexpr long MIN_SHARE = 8;
long lookups = 0;
long replays = 0;
bool remembering = true;

void build_key() {
  std::size_t queued = 0;
  for (const mod_link* e = modin; e != nullptr; e = e->next) ++queued;
  key.resize(GATE_BYTES * static_cast<std::size_t>(no_gate) + 6 * queued + 24);
  char* k = key.data();
  for (int g = 0; g < no_gate; ++g) {
    const atg_gate* r = gate_buf[g];
    k[0] = static_cast<char>(r->values[0]);
    k[1] = static_cast<char>(r->values[1]);
    k[2] = static_cast<char>(r->relation);
    k[3] = static_cast<char>(r->jmarks);
    k[4] = static_cast<char>(r->modin_mark);
    k += GATE_BYTES;
  }
  auto put = [&k](int32_t v) {
    std::memcpy(k, &v, sizeof v);
    k += sizeof v;
  };
  // The queue's order decides the order of the implication, and so which
  // gate a conflict is found at: it belongs to the starting state.
  for (const mod_link* e = modin; e != nullptr; e = e->next) {
    put(e->gate);
    *k++ = static_cast<char>(e->second);
    *k++ = static_cast<char>(e->value);
  }
  put(brear != nullptr ? brear->gate : -1);
  put(frear != nullptr ? frear->gate : -1);
  // The fault, which the implication's site rules read.
  put(faulty_gate);
  put(stuck_val);
  put(gate_input_test);
  put(fan_no);
}

void replay(const std::vector<gate_change>& changes) {
  empty_modin();
  for (const gate_change& c : changes) {
    atg_gate* r = gate_buf[c.gate];
    r->values[0] = c.good;
    r->values[1] = c.faulty;
    r->relation = c.relation;
    r->jmarks = c.jmarks;
  }
}

}  // namespace

void frame_memo_clear() {
  remembered.clear();
  remembered_bytes = 0;
  lookups = replays = 0;
  remembering = true;
}

void imply_restored_frame() {
  if (!remembering) {
    imply_check();
    return;
  }
  build_key();
  ++lookups;
  if (const auto found = remembered.find(key); found != remembered.end()) {
    ++replays;
    replay(found->second);
    no_inc = no_dec = no_setco = 0;
    return;
  }
  if (lookups >= TRIAL && replays * MIN_SHARE < lookups) {
    remembering = false;
    remembered.clear();
    remembered_bytes = 0;
  }
  imply_check();
  if (!remembering) return;
  if (FAIL || modin != nullptr) return;
  std::vector<gate_change> changes;
  for (int g = 0; g < no_gate; ++g) {
    const atg_gate* r = gate_buf[g];
    const char* before = key.data() + GATE_BYTES * static_cast<std::size_t>(g);
    if (r->modin_mark != 0) return;  // not the state a replay would leave
    if (r->values[0] == before[0] && r->values[1] == before[1] && r->relation == before[2] && r->jmarks == before[3])
      continue;
    changes.push_back({g, r->values[0], r->values[1], r->relation, r->jmarks});
  }
  const std::size_t bytes = key.size() + changes.size() * sizeof(gate_change) + 64;
  if (remembered_bytes + bytes > MAX_BYTES) frame_memo_clear();
  remembered_bytes += bytes;
  remembered.emplace(key, std::move(changes));
}
