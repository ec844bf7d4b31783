// flatr's command-line options: letters scanned in command-line order over
// "bdehl:m:r:t:wT", stopping at the first argument that is not an option
// (the model name, at optind afterwards).
#pragma once

#include "tools/flatr/flz_state.h"

// Primitive types of wired nets with variable-strength drivers.
inline constexpr int WIRED_BUS = 35;
inline constexpr int WIRED_REG = 37;
inline constexpr int WIRED_F0 = 38;
inline constexpr int WIRED_F1 = 39;

// Applies the options to `options` in order: -e no report limit; -l the
// resource library list (sets *lib_given); -m h / -m f the maps; -r the
// wired type; -t the technology (TTL and ECL set WIRED_F1 unless -r came
// earlier; an unknown one prints the technology usage and exits 1); -T
// nothing. -h, -b, -d, -w, unknown letters and missing values end the run
// with the usage message (-1001), a bad -r value with -1002, a bad -m value
// with -1001.
void flzScanOptions(int argc, char** argv, flz_state* options, bool* lib_given);
