// Internal interface between the scan-state store (scanstate.cpp) and the
// value operations and text forms (scanfmt.cpp).
#pragma once

#include <cstddef>
#include <vector>

// The value array of a loaded state (grown to the current highest column),
// its size in *n; marks the state dirty when asked. Null with the loading
// status.
unsigned char* wdbScanStateCells(int db, int state, size_t* n, bool dirty);
// Decodes run-length coded values into cells: 0, 22 (no end mark, a cut
// count) or 21 (data past the value array); *used counts the bytes read.
int wdbScanStateDecodeChecked(const unsigned char* data, size_t size, std::vector<unsigned char>* cells,
                              size_t* used);
