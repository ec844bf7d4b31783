// Debug prints of the kernel: the fault origins of elements, their fault
// effects, and the time queue (also used by the unstable-circuit report);
// and the list operations of joined net pairs (join_signals). Every print
// goes to sim_stdout and stops at the next element, slot or node once the
// interrupt key was pressed.
#pragma once

struct net_short;
struct event_link;

// Fault origins of element `el` (-1: every element, 0: nothing).
void dump_fo(int el);
// Fault origins and fault effects of element `el` (-1: every element).
void dump_fe(int el);
// The time queue: 0 the current slot, else every slot and overflow node.
void tq_dump(int all);
// One wheel slot or overflow node: its good and fault events.
void tq_dump_slot(event_link* good, event_link* fault);
// The empty debug hook of start-up; returns x.
int init_debug(int x = 0);

// The first pair stored as (a, b), or null.
net_short* sim_lookup_net_short(int a, int b, net_short* head);
// Appends `entry` (its next cleared) after *tail, or as *head; it becomes the tail.
void sim_add_net_short(net_short* entry, net_short** head, net_short** tail);
// Unlinks `entry` from the list at *head and frees it; absent entries are left alone.
void sim_delete_net_short(net_short* entry, net_short** head);
