// Tester resources: the tie between the spec sheet and one tester pin (a
// kind of tester setting with its mode, form and up to six named parameters,
// each an expression or a constant), the vocabulary tables whose indexes are
// the codes stored in resources, the "$" keyword symbols that the SDB reader
// scans, and the binding of spec variables to pins (ss_bindVariable,
// ss_bindDone) that creates or extends resources and their rows on tester
// sheets. Resources live in the instance's resource list until
// ss_clearResources or ss_free. Single-threaded: the pending binding is
// process-wide.
#pragma once

#include <string>
#include <vector>

#include "tester/spec/spec_variable.h"

inline constexpr int SPEC_RESOURCE_PARTS = 6;

// One parameter of a resource: an expression part owns a variable
// "resource<n>" holding the text in set 0 (the text names `reference`, with
// `cell` from its suffix); a constant part has no variable and its value.
struct SpecResourcePart {
  SpecSymbol* variable = nullptr;
  double value = SpecUndefinedValue();
  SpecSymbol* reference = nullptr;
  int cell = 9;
  int name = -1;  // ResourceNameString index, -1 unused
};

// One ss_bindDone onto a resource: the variable name and value given by the
// client, and the sheet and set it named (-1 and -1 when either was missing).
struct SpecResourceBinding {
  std::string variable;
  int value = 0;
  int zero = 0;
  int sheet = -1;
  int set = -1;
};

struct SpecResource {
  int loadPending = 0;  // set and read by no operation (kept for clients)
  SpecSymbol* pin = nullptr;
  int value = 0;
  int type = 0;
  int mode = 0;
  int form = 0;
  std::vector<SpecResourceBinding> bindings;
  int partCount = 0;
  SpecResourcePart parts[SPEC_RESOURCE_PARTS];
};

// Resource words, indexed by the codes stored in resources.
extern const char* const ResourceTypeString[5];
extern const char* const ResourceModeString[21];
extern const char* const ResourceFormString[28];
extern const char* const ResourceNameString[35];

// A row of the binding table: the sheet that holds resources of a parameter
// name, the resource type, and the mode and form given to a new resource.
struct SpecResourceBindingRow {
  const char* sheet;
  int type, mode, form;
};
extern const SpecResourceBindingRow ResourceBindingTable[35];

// Enters the "$" keyword symbols (kinds 16 to 30, value = code) into the
// instance's symbol table; ss_instance calls it so that every SDB file can
// name resource words. Returns the instance.
SpecInstance* resource_init(SpecInstance* in);

// A zeroed resource record (null without memory).
SpecResource* resource_new();
// Frees a record, its parts' own variables and binding records.
void resource_free(SpecInstance* in, SpecResource* r);
// The loader entry of tester resources: does nothing; returns r.
SpecResource* resource_load(SpecResource* r);

// A new record: words 0, no parts (code 8 "(creating spec)" and null for an
// invalid instance).
SpecStatus ss_newResource(SpecInstance* in, SpecResource** out);
SpecStatus ss_setResource(SpecInstance* in, SpecResource* r, int type, int value, int mode, int form);
// The next part (at most six, further ones ignored) becomes a constant part.
SpecStatus ss_setResourceCon(SpecInstance* in, SpecResource* r, int name, double value);
// The next part becomes an expression part with its own "resource<n>"
// variable on the given sheet; the text is parsed and looked up as a name.
SpecStatus ss_setResourceExpr(SpecInstance* in, int sheet, SpecResource* r, int name, const char* text);
// Appends r to the resource list and puts it on currentRow of the current
// sheet (a record without a pin takes the row's pin).
SpecStatus ss_installResource(SpecInstance* in, SpecResource* r);
// Frees a record (the resource list is not touched).
SpecStatus ss_freeResource(SpecInstance* in, SpecResource* r);
SpecStatus ss_getResource(SpecInstance* in, SpecResource* r, int* type, int* value, int* mode, int* form, int* parts);
// The part's name index and text: its own variable's expression text (set
// 0), or the constant ("%g", one static buffer overwritten by the next call).
SpecStatus ss_getResourcePart(SpecInstance* in, SpecResource* r, int part, int* name, const char** text);
// The pin symbol a resource belongs to (null for a null record).
SpecSymbol* ss_getResourcePin(SpecResource* r);

// Binds parameter `name` of a pin (null pin name: "AllPins") to an
// expression and, with second != -1, a constant part named second.
SpecStatus ss_bindVariable(SpecInstance* in, const char* pinName, int pin, int value, int name, const char* text,
                           int form, int second, double constant);
// Finishes the pending binding: an equal installed resource takes it, else
// a resource row is appended to the binding sheet. Returns 0.
int ss_bindDone(SpecInstance* in, const char* sheetName, const char* setName, const char* variable, int value);
// Cuts every sheet whose first row is a resource row, drops users lists and
// item texts, empties the resource list and the pin list.
SpecStatus ss_clearResources(SpecInstance* in);
