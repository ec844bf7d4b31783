// Neutral stand-ins for client notes and tester resources.
#include "lib/spec/spec_standins.h"

SpecStatus ss_noteAdd(SpecInstance*, int, int, SpecSymbol*, int, SpecEdInfo*) { return SpecStatusMask; }

const char* const ResourceTypeString[5] = {"timing_system", "reference_level", "active_load", "power_supply",
                                           "search"};
const char* const ResourceModeString[21] = {
    "in",     "out",    "in_out",  "inhibit", "mux_in",     "mux_out",      "cycle",
    "driver", "comparator", "disabled", "normal", "pull", "pullup", "pulldown",
    "connect", "disconnect", "timingSearch", "periodSearch", "loadSearch", "levelSearch", "powerSearch"};
const char* const ResourceFormString[28] = {
    "nrz", "nrzi", "dnrz",  "dnrzi", "rz",   "rzi",  "r1",  "r1i",  "sbc",          "fon",     "foff",    "pulse",
    "pulsei", "edge", "window", "ri", "rni", "ci", "cni", "dnri", "voltageLevel", "current", "voltage", "volts",
    "amps", "delay", "linear", "binary"};
const char* const ResourceNameString[35] = {
    "Tfreq", "Tcyc", "F1",  "F2",  "S1",  "S2",  "I1",        "I2",  "Clk_Delay", "Clk_Vil",   "Clk_Vih", "Vil",
    "Vih",   "Vol",  "Voh", "Vcm", "Iol", "Vpl", "Vpl_limit", "Ioh", "Vph",       "Vph_limit", "Idd",     "Vcc",
    "Ilimit", "UpDelay", "DownDelay", "Ids", "Vlimit", "SearchFrom", "SearchTo", "SearchMin", "SearchMax",
    "SearchDelta", "SearchFor"};

SpecStatus ss_newResource(SpecInstance*, SpecResource** out) {
  *out = nullptr;
  return SpecStatusMask;
}
SpecStatus ss_setResource(SpecInstance*, SpecResource*, int, int, int, int) { return SpecStatusMask; }
SpecStatus ss_setResourceCon(SpecInstance*, SpecResource*, int, double) { return SpecStatusMask; }
SpecStatus ss_setResourceExpr(SpecInstance*, int, SpecResource*, int, const char*) { return SpecStatusMask; }
SpecStatus ss_installResource(SpecInstance*, SpecResource*) { return SpecStatusMask; }
SpecStatus ss_getResource(SpecInstance*, SpecResource*, int* type, int* value, int* mode, int* form, int* parts) {
  *type = *value = *mode = *form = *parts = 0;
  return SpecStatusMask;
}
SpecStatus ss_getResourcePart(SpecInstance*, SpecResource*, int, int* name, const char** text) {
  *name = -1;
  *text = nullptr;
  return SpecStatusMask;
}
SpecSymbol* ss_getResourcePin(SpecResource*) { return nullptr; }
