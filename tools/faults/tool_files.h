// The files the fault-list tools name on their command lines: which file an
// input name stands for, inputs that are not files, and outputs that would
// replace an input.
#pragma once

#include <string>
#include <vector>

// The file read for the input `name`: the name as written when it exists,
// else the name with `ext` (".flt", ".ckt") added, as fopen_ext picks it.
// A name that is neither gives "" (the caller reports it with its own open
// error). A name found that is not a regular file (a directory, a device,
// a FIFO, which would never end or cannot be read as text) gives "" after
// "<program>: <path> <reason>, not read" on standard error.
std::string find_input(const std::string& name, const char* ext, const char* program);

// True, after "<program>: output file <output> is the input file <input>,
// nothing written" on standard error, when `output` is the same file as one
// of `inputs` (device and inode: another spelling or a link included).
bool refuse_output_over_input(const std::string& output, const std::vector<std::string>& inputs,
                              const char* program);
