// Stand-ins for advisor parts built later (module scan and the partial-scan
// advice options): final names, printing nothing.
#pragma once

void modulescan_cmd(char* args);

// Advice options 2, 3 and X (partial scan): print nothing yet.
void advice_option2();
void advice_option3();
void advice_optionX();
