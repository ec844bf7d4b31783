// Neutral stand-ins (see duve_standins.h).
#include "duve/duve_standins.h"

void modulescan_cmd(char*) {}
void advice_option2() {}
void advice_option3() {}
void advice_optionX() {}
