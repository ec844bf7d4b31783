// The pin values of one faulty machine at one element, as the faulty
// evaluation reads them: slot 0 holds the element's present faulty output
// (the last value scheduled or computed for it), slot k the faulty value of
// pin k + 1 (slot 1 is the first input). The fault propagation fills the
// slots just before it evaluates the element; the contents are valid only
// until that evaluation returns.
#pragma once

#include <cstdint>
#include <vector>

// Shared scratch space of the faulty evaluation, at least one slot per pin
// of the largest element: every pin array made by alloc_pin_array (loading
// and test-mode logic alike) grows it as needed.
extern std::vector<uint8_t> fault_val_array;

// Makes fault_val_array large enough for an element of `pins` pins; never
// shrinks it.
void sim_size_fault_val_array(int pins);
