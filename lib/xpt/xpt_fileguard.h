// Guards on the files a program names: an output must never be one of the
// program's inputs, and an input that must be a file must be a regular one.
//
// A program collects the paths of the inputs it has read or will read and,
// before it creates, truncates or renames onto an output, asks
// `xpt_output_is_input` whether the output names one of them (the same file
// under another name, a hard link or a symbolic link included). The check
// compares device and inode numbers, so it holds whatever the spelling.
//
// `xpt_open_for_writing` tells whether a file is one this process has open
// for writing, for an input or output named after the first outputs exist.
//
// `xpt_require_regular` refuses devices, FIFOs, sockets and directories
// where the program reads a whole file (a circuit, a fault list, a vector
// file): such inputs never end (/dev/zero, a FIFO no one closes) or cannot
// be read as text. Programs that may read a pipe on purpose do not call it.
//
// The functions print nothing: each program reports through its own
// messages and exit statuses.
#pragma once

#include <string>
#include <vector>

// True when both paths exist and name the same file (same device and inode,
// following symbolic links). False when either does not exist.
bool xpt_same_file(const std::string& a, const std::string& b);

// True when `output` exists and is the same file as one of `inputs`. Stores
// the matching input in *which when given. An output that does not exist yet
// is never an input.
bool xpt_output_is_input(const std::string& output, const std::vector<std::string>& inputs,
                         std::string* which = nullptr);

// True when one of `outputs` exists and is the same file as one of `inputs`
// (as xpt_output_is_input); stores the first such output and the input it
// is in *output and *input when given. A program that derives its outputs'
// names (from an output model name, its model name or a fixed name) calls it
// with all of them before it writes anything, so that a run whose output
// would go over an input is refused before any file changes.
bool xpt_outputs_over_inputs(const std::vector<std::string>& outputs, const std::vector<std::string>& inputs,
                             std::string* output = nullptr, std::string* input = nullptr);

// True when standard output is a regular file that is one of `inputs` (same
// device and inode): a program that prints on standard output calls it
// before it writes, so that `prog m >> m.nnm` or `prog m 1<> m.ckt` does
// not change its own input. Stores the matching input in *which when
// given. A terminal, a pipe, a device or a standard output that is not open
// for writing is never an input.
bool xpt_stdout_is_input(const std::vector<std::string>& inputs, std::string* which = nullptr);

// True when `path` names a regular file (following symbolic links) that
// this process holds open for writing: an output it has opened and not
// closed yet (its log, a report). The standard descriptors 0 to 2 do not
// count: where they lead is the caller's choice (`prog > prog.log`). A
// program calls it before it reads a file named after its outputs were
// opened (a command file, a memory image), so that it never reads back what
// it is writing, and before it opens another output over one of them. The
// descriptors are found in /proc/self/fd, or by trying each number when
// that folder is not there.
bool xpt_open_for_writing(const std::string& path);

// True when `path` is the regular file that standard output or standard
// error writes to (a redirection, /dev/stdout): an input read from it
// would read back what the run prints, without end.
bool xpt_is_standard_output(const std::string& path);

// True when `path` exists (following symbolic links) but is no regular
// file: a directory, a device, a FIFO or a socket, which a reader of whole
// files must not open (/dev/zero would be read without end, a FIFO could
// block). *why, when given, is "is a directory" or "is not a regular file".
bool xpt_not_regular(const std::string& path, std::string* why = nullptr);

// Checks that `path` names a regular file (following symbolic links).
// Returns true when it does. Otherwise returns false and, when `why` is
// given, stores a short reason: "does not exist", "is a directory", "is not
// a regular file" (a device, FIFO or socket) or the system's error text.
bool xpt_require_regular(const std::string& path, std::string* why = nullptr);
