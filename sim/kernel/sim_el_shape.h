// An element's shape, its type and input count, read as one word: the
// evaluation loops tell the commonest gates (two-input AND, NAND, OR, NOR;
// BUF and INV; the four-input DFF1) by one subtraction and one unsigned
// comparison instead of a switch over the type.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "sim/sim_model.h"

static_assert(offsetof(sim_el, inputs) == offsetof(sim_el, type) + sizeof(int16_t));

// The element's type and input count read as one word.
inline uint32_t shape_word(const sim_el* el) {
  uint32_t word;
  std::memcpy(&word, &el->type, sizeof word);
  return word;
}

// The word shape_word reads for an element of this type and input count.
inline uint32_t shape_of(int type, int inputs) {
  const uint16_t shape[2] = {static_cast<uint16_t>(type), static_cast<uint16_t>(inputs)};
  uint32_t word;
  std::memcpy(&word, shape, sizeof word);
  return word;
}

// For an element of `inputs` inputs whose type is one of the `count`
// consecutive types from `first`, its type's distance from `first`;
// `count` or more for any other element. Call it to index a table by
// type for a fixed input count.
inline uint32_t shape_index(const sim_el* el, int first, int inputs, uint32_t count) {
  if constexpr (std::endian::native == std::endian::little) {
    // The type in the low half: any other input count puts 2^16 or more
    // in the distance, a type below `first` wraps it round.
    return shape_word(el) - shape_of(first, inputs);
  } else {
    return el->inputs == inputs ? static_cast<uint16_t>(el->type - first) : count;
  }
}
