// The flattener's outputs: the name file <model>.nnm, the compiled circuit
// <model>.ckt, the hierarchy name file <model>.nam and the correspondence
// files .fff. Every file is written under its temporary name (flz_outfiles.h).
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "tools/flatr/flz_model.h"
#include "tools/flatr/flz_state.h"

// Net lines then element lines of the name file on the open stream; the
// element names are kept for the flat map.
void flzDumpNnm(FILE* nnm, flz_smodel* top, flz_counts* counts);
// <model>.fff from the flat element list (-m f).
void flzDumpFlatMap(flz_smodel* top);
// <module>.fff of one loaded module (-m h), called while it is loaded.
void flzDumpMap(flz_smodel* m, flz_counts* counts, flz_state* options);
// Appends the top's port section to <top>.fff (-m h).
void flzDumpTopMap(flz_smodel* top);
// <model>.ckt: header, ports, the flat element records.
void flzDumpCkt(flz_smodel* top);
// <model>.nam: header, module entries, component records.
void flzCreateNamFile(flz_counts* counts);
// The signal name of a register element's name, if it has one.
std::optional<std::string> FLZ_MapFunc(const std::string& name);
