// VHDL identifiers for printed names.
#pragma once

#include <string>

// The name unchanged when it is a VHDL basic identifier (a letter first,
// then letters, digits and single inner underscores, not a reserved word)
// or the actual "open"; otherwise the extended identifier \name\ (a
// backslash inside doubled).
std::string vhdl_identifier(const std::string& name);

// 1 when the word is a VHDL reserved word (case ignored).
bool vhdl_reserved_word(const std::string& word);
