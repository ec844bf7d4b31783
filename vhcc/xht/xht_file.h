// File test shared by the VHDL compiler and the flattener.
#pragma once

// 1 when the status of `path` can be read (the file or directory exists and
// its directory is searchable), else 0; a NULL path gives 0. Call before
// moving, removing or opening a file that may be absent.
int file_exist(const char* path);
