// The registry of spec-sheet instances kept for clients of an editor or
// server: entries {instance, two client words, client key, notification
// function, reference count} in Spec.instances, and the tracking globals
// that let a loop over the registry survive removals made inside it (a
// notification function may withdraw registrations while it is called).
// The engine registers no instance by itself. Single-threaded.
#pragma once

#include "tester/spec/spec_instance.h"

// Registers (instance, key); an existing entry only gains a reference (the
// result is then 0, not a status).
SpecStatus ss_classAddInstance(SpecInstance* in, void* client1, void* client2, int key, SpecNotifyFn notify);
// Drops one reference of the first entry with this instance and key; at the
// last one the entry goes, and every note loses that entry's client flag.
SpecStatus ss_classCutInstance(SpecInstance* in, int key);
SpecStatus ss_classInstanceCount(int* out);
// The entry's client words and a name: the title, else the path, else "".
SpecStatus ss_classInstanceInfo(int index, void** client1, void** client2, const char** name);
// Tracking: on at index (returns it); the adjusted index; off (returns x).
int ss_trackThisInstance(int index);
int ss_trackGetResults();
int ss_trackStop(int x);
SpecStatus ss_registerClient();
// ss_classCutInstance; a null instance reports code 8 "(withdrawing client)".
SpecStatus ss_withdrawClient(SpecInstance* in, int key);
