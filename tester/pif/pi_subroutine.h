// Subroutines of the handle interface: creation and the figures the store
// derives from a row tree (rows, cycles, duration), start addresses and the
// nesting of calls. The subroutine id -1 stands for the main pattern.
#pragma once

#include "tester/pif/pif.h"
#include "tester/util/qrb_time.h"

// A new subroutine (class 14), -1 with status 10 (null name) or 21.
PIFobjId PIFsubroutineCreate(PIFdbHandle db, const char* name);
// Row count, cycle count; -1 with status 6 for an id neither -1 nor class 14.
int PIFsubroutineInqRowCount(PIFdbHandle db, PIFobjId sub);
int PIFsubroutineInqCycleCount(PIFdbHandle db, PIFobjId sub);
// The duration; maxTIME with status 6 as above.
TIME PIFsubroutineInqDuration(PIFdbHandle db, PIFobjId sub);
// Start address in tester vector memory; 1/0 (status 14 for a negative
// address), the address or -1.
int PIFsubroutineSetAddr(PIFdbHandle db, PIFobjId sub, int address);
int PIFsubroutineInqAddr(PIFdbHandle db, PIFobjId sub);
// Nesting of calls and loops per subroutine slot (arrays owned by the
// store); the number of slots, -1 with status 21.
int PIFsubroutineInqNesting(PIFdbHandle db, int** calls, int** loops);
