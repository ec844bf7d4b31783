// How the circuit loader reports: through the core's numbered messages in
// every program, except in the IDDQ fault-model generator (KYP_VAVAVU),
// where its errors (and the parameter-count warning 21512) are plain text
// on standard output and end the program with status 18, the loader's
// failure status, and its other warnings are plain text after "WARNING! ".
#pragma once

// Reports one message of the loader's own steps (header, ports, elements,
// parameters, connection check) by the rule above. Severity 4 does not
// return; severity 3 does not return under KYP_VAVAVU.
void sim_load_err(int severity, int number, const char* format, ...) __attribute__((format(printf, 3, 4)));
