// Fills the lower floors' table of the higher floors' services
// (atg_links, model/atg_links.h).
#pragma once

// Puts the run's and the sequential floor's services into atg_links. Call
// once at the start of a program that runs the generator (atg_start_up
// calls it; a probe that starts the core itself calls it there); a later
// call changes nothing.
void atg_install_links();
