// The intermediate files of one entity: the binary model object `.smo`
// (port records and one element record per instance), its names companion
// `.sms` (port names, instance labels, internal net names, component models,
// generic names) and the text file `.err` of connectivity warnings.
//
// Both binary files are big-endian byte streams without alignment; counted
// strings are an int16 even length, the text in upper case and a zero byte
// after an odd text. The `.smo`/`.sms` pair goes under WORK when it names a
// directory other than ".", the `.err` always in the current directory. The
// pair is built in memory, written under unique temporary names beside the
// final names and renamed into place together, so an entity never leaves a
// truncated or lone file; a failed write removes the temporaries, prints the
// system's error with the prefix "write" and ends the program with -1.
#pragma once

#include <string>
#include <vector>

#include "vhcc/vh_tree.h"

namespace vh {

// Writes the three files of the entity from its instance list (each
// instance: label component generic-maps actual...). Called at the end of
// an architecture body without new hard errors.
void smo_sms(id_record* entity, slisp_object* instances);

// Switches the writer off: smo_sms then only records the hand-off and the
// `.err` name (used by tests of the front end that write nothing).
void reset_smo_sms_flag();

// The hand-offs of the run: entity names and instance lists, in order.
extern std::vector<std::string> smo_sms_calls;
extern std::vector<slisp_object*> smo_sms_statements;

// The `.smo`/`.sms` files this run wrote in the current directory (the
// driver's clean-up removes only these).
const std::vector<std::string>& written_intermediate_files();

// Unlinks the .smo/.sms files of written_intermediate_files, the ones this
// run created in $WORK (never one that was there before it) and every .err
// file this run wrote, leaving the lists as they are: async-signal-safe,
// for the handler that ends a run stopped by a signal (the lists change
// only with the cleanup signals held).
void unlink_run_files();

// The last identifier of the pkey_net_alias chain starting at `id`; NULL
// when it has no alias or is its own alias.
id_record* get_eventual_net_alias(id_record* id);

// The postfix text of a generic-map expression ("N 1 + " for n + 1, before
// upper-casing: "n 1 + "), every item followed by a blank.
std::string generic_map_text(slisp_object* expression);

}  // namespace vh
