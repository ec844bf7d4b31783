// Stand-ins for the spec engine's layers not built yet: client notes and
// tester resources. Each has its final name and signature and neutral
// behaviour: notes are not kept, no resource record is made (so readers
// skip resource lines' effects and writers find no resource on a row).
#pragma once

#include "lib/spec/spec_evaluate.h"

struct SpecEdInfo;

// Posts a note about a change (neutral: nothing is kept or sent).
SpecStatus ss_noteAdd(SpecInstance* in, int type, int a, SpecSymbol* symbol, int b, SpecEdInfo* info);

// Resource words, indexed by the codes stored in resources.
extern const char* const ResourceTypeString[5];
extern const char* const ResourceModeString[21];
extern const char* const ResourceFormString[28];
extern const char* const ResourceNameString[35];

// Makes a new resource record (neutral: *out is null).
SpecStatus ss_newResource(SpecInstance* in, SpecResource** out);
SpecStatus ss_setResource(SpecInstance* in, SpecResource* r, int type, int value, int mode, int form);
SpecStatus ss_setResourceCon(SpecInstance* in, SpecResource* r, int name, double value);
SpecStatus ss_setResourceExpr(SpecInstance* in, int sheet, SpecResource* r, int name, const char* text);
SpecStatus ss_installResource(SpecInstance* in, SpecResource* r);
SpecStatus ss_getResource(SpecInstance* in, SpecResource* r, int* type, int* value, int* mode, int* form, int* parts);
SpecStatus ss_getResourcePart(SpecInstance* in, SpecResource* r, int part, int* name, const char** text);
// The pin symbol a resource belongs to (neutral: null).
SpecSymbol* ss_getResourcePin(SpecResource* r);
