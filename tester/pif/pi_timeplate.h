// Time plates of the handle interface: creation, the period (fixed or bound
// to a spec-sheet variable), the multiplier, the ordered channels (slot 0's
// track n belongs to channel position n), the last transition of a signal,
// and one process-wide checkpoint copy of a time plate. Channels handed out
// are independent copies (PIFchannel); changes reach the plate only through
// InsertChannel and ReplaceChannel.
#pragma once

#include "tester/pif/pi_channel.h"
#include "tester/pif/pif.h"
#include "tester/util/qrb_time.h"

// A new plate (multiplier 1, no channels); -1 when the name is taken by a
// plate or a named cycle, or the period is not WDBtimeStorable (no status).
PIFobjId PIFtimePlateCreate(PIFdbHandle db, const char* name, TIME period);
// maxTIME on failure (6, 5).
TIME PIFtimePlateInqPeriod(PIFdbHandle db, PIFobjId plate);
// 1/0; a period that is not WDBtimeStorable (maxTIME, negative, more than
// 18 digits) is refused with status 21.
int PIFtimePlateSetPeriod(PIFdbHandle db, PIFobjId plate, TIME period);
// A new copy of the period variable's name (caller frees); null when none.
char* PIFtimePlateInqPeriodVar(PIFdbHandle db, PIFobjId plate);
// Binds the period to a spec variable with a defined value (else 21) and
// sets the period from it; 1/0.
int PIFtimePlateSetPeriodVar(PIFdbHandle db, PIFobjId plate, const char* name);
int PIFtimePlateInqMultiplier(PIFdbHandle db, PIFobjId plate);
int PIFtimePlateSetMultiplier(PIFdbHandle db, PIFobjId plate, int multiplier);
// Inserts a copy of the channel at position (-1 appends; past the channel
// count or below -1: status 14); 1/0 (6, 10, 16 direction unset, 5, 21).
int PIFtimePlateInsertChannel(PIFdbHandle db, PIFobjId plate, PIFchannel* ch, int position);
// Removes channel `position` (1 also when there is none; -1 gives 0).
int PIFtimePlateDeleteChannel(PIFdbHandle db, PIFobjId plate, int position);
// Delete then insert at the same position; 1/0 (10 for a null channel).
int PIFtimePlateReplaceChannel(PIFdbHandle db, PIFobjId plate, PIFchannel* ch, int position);
// A new copy of channel `position` (free with ChannelDelete); null (5).
PIFchannel* PIFtimePlateInqChannel(PIFdbHandle db, PIFobjId plate, int position);
// The larger of slot 0's track count and the channel list's length; 0 (5).
int PIFtimePlateInqChannelCount(PIFdbHandle db, PIFobjId plate);
// The last event of the first channel of the direction holding the signal:
// its time and character, and the character before it (255 for a single
// event); 1/0 (5 no such channel or plate, 21 no events, 10 null place).
int PIFtimePlateInqFinalTransition(PIFdbHandle db, PIFobjId plate, PIFobjId signal, int direction, TIME* time,
                                   unsigned char* previous, unsigned char* last);
// The process-wide checkpoint: copy a plate / put the copy back into a plate
// of this database / the plate whose copy belongs to this database (-1).
int PIFtimePlateCheckPoint(PIFdbHandle db, PIFobjId plate);
int PIFtimePlateRestore(PIFdbHandle db, PIFobjId plate);
PIFobjId PIFtimePlateRestoreAvailable(PIFdbHandle db);
