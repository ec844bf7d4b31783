// Loading the run's fault list into fault origins, and the toggle list
// into the toggle data of the nets. Both run once during the core's
// initialisation, after the circuit is loaded.
#pragma once

// Loads the fault list named by fault_file_name ("null": none; the name
// with ".flt" appended is tried when the name itself cannot be opened):
// one fault origin per record, all in fault_origin_array, each element
// pointing at its consecutive slice; sets the fault counters. Every
// inconsistency of the list is fatal (21626 to 21634) after the partial
// list is discarded, records after those the header counts included.
void read_flt_file();
