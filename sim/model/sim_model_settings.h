// Settings only the circuit-model readers read that the simulator options
// set: the re-simulation switches of the fault list load and the given flag
// of the scan file option. Defined here with their initial values (in
// brackets).
#pragma once

extern int resim_probables;               // -resim_probable [0]
extern int resim_hyperactives;            // -resim_hyper [0]
// The test generator's re-simulation switches of the fault file's gave-up
// and won't-test classes [0].
extern int resim_atg_gave_up;
extern int resim_atg_wont;
// -scan_file was given.
extern int sim_cmd_scn_file_selected;
