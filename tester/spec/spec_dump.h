// Plain-text dumps for diagnosis: a whole spec-sheet instance (sites,
// selections, every sheet with its rows and every set with its values and
// limits, values written as the SDB writer writes them) and single tester
// resources (on a stream, or as one line in a static buffer).
#pragma once

#include <cstdio>

#include "tester/spec/spec_resource.h"

// Writes the whole instance; selects every sheet, set, site and selection
// in turn, leaving the last ones current.
SpecStatus ss_dump(SpecInstance* in, FILE* stream);
// Writes one resource: pin and binding count, type, mode and form words,
// value word, each part "word = text", then " \n".
SpecStatus ss_dumpResource(SpecInstance* in, SpecResource* r, FILE* stream);
// One resource on one line (type, mode and form words, parameter word of
// part 0, value word, the parameter word again, part 0's text) in a static
// buffer overwritten by the next call.
const char* ss_dumpResourceBuf(SpecInstance* in, SpecResource* r);
