// Registry of spec-sheet instances and its tracking globals.
#include "tester/spec/spec_registry.h"

#include "tester/spec/spec_notes.h"

namespace {
// Keeps the list of clients in Spec.instances and lets one loop over it survive removals. The loop
// sets its index with ss_trackThisInstance, makes its call, reads the index back with
// ss_trackGetResults and then stops tracking; meanwhile ss_classCutInstance shifts the index when
// an entry at or before it goes. Spec.instanceCount is refreshed after each change so that it
// equals the vector's size.
int trackInstanceCuts = 0;
int trackThis = 0;
int trackResult = 0;
}  // namespace

SpecStatus ss_classAddInstance(SpecInstance* in, void* client1, void* client2, int key, SpecNotifyFn notify) {
  for (SpecInstanceEntry& e : Spec.instances)
    if (e.instance == in && e.key == key) {
      ++e.references;
      return 0;
    }
  try {
    Spec.instances.push_back({in, client1, client2, key, notify, 1});
  } catch (const std::bad_alloc&) {
    SpecError1(10, "(creating instance)", nullptr);
  }
  Spec.instanceCount = static_cast<int>(Spec.instances.size());
  return SpecStatusMask;
}

SpecStatus ss_classCutInstance(SpecInstance* in, int key) {
  for (size_t i = 0; i < Spec.instances.size(); ++i) {
    SpecInstanceEntry& e = Spec.instances[i];
    if (e.instance != in || e.key != key) continue;
    if (e.references > 1) {
      --e.references;
      return 0;
    }
    Spec.instances.erase(Spec.instances.begin() + static_cast<long>(i));
    Spec.instanceCount = static_cast<int>(Spec.instances.size());
    // With index 3 tracked, removing entry 1 gives 2, so the loop's own increment lands on the
    // entry that used to be at 4.
    if (trackInstanceCuts && trackThis >= static_cast<int>(i)) {
      --trackThis;
      trackResult = trackThis;
    }
    // Flags match entries by position, so the same slot goes from each note. A note with too few
    // flags was last filled before this entry existed.
    for (SpecNote* n : Spec.notes)
      if (static_cast<int>(i) < n->clientCount) {
        n->clientFlags.erase(n->clientFlags.begin() + static_cast<long>(i));
        n->clientCount = static_cast<int>(n->clientFlags.size());
      }
    break;
  }
  return SpecStatusMask;
}

SpecStatus ss_classInstanceCount(int* out) {
  *out = Spec.instanceCount;
  return SpecStatusMask;
}

SpecStatus ss_classInstanceInfo(int index, void** client1, void** client2, const char** name) {
  // A bad index leaves the outputs as they were, so callers should set them beforehand.
  if (index < 0 || index >= Spec.instanceCount) return SpecStatusMask;
  const SpecInstanceEntry& e = Spec.instances[static_cast<size_t>(index)];
  *client1 = e.client1;
  *client2 = e.client2;
  SpecInstance* in = e.instance;
  *name = !ss_invalid(in) && in->title ? in->title : !ss_invalid(in) && in->path ? in->path : "";
  return SpecStatusMask;
}

int ss_trackThisInstance(int index) {
  trackInstanceCuts = 1;
  trackThis = trackResult = index;
  return index;
}

int ss_trackGetResults() { return trackResult; }

int ss_trackStop(int x) {
  trackInstanceCuts = 0;
  return x;
}

SpecStatus ss_registerClient() { return SpecStatusMask; }

SpecStatus ss_withdrawClient(SpecInstance* in, int key) {
  if (!in) {
    SpecError1(8, "(withdrawing client)", nullptr);
    return SpecStatusMask;
  }
  return ss_classCutInstance(in, key);
}
