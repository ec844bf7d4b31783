// The print and show commands: "print" shows the simulation values of nets,
// pins, elements, vectors, buses and timeplates and the keywords time and
// version; "show" shows their structure and data (drivers, fanouts, delays,
// strengths, frozen marks, pending events) and the keywords time, version,
// queue, deadlogic and, in fault simulation, fe, fo, hyper, hyperactive and
// hypertrophic. Other modules call `show_cmd` with a text of their own
// through `sim_links.show_cmd`.
#pragma once

void print_cmd(char* args);
void show_cmd(char* args);

// Points `sim_links.show_cmd` at `show_cmd` (called when the module's
// commands are registered).
void sim_install_show_link();
