// The vector and bus definition commands. "vector NAME list" defines or
// redefines a vector of nets and buses, "vector NAME + list" and
// "vector NAME - list" extend and shorten it, "vector NAME < file" reads its
// list from a print-order file; IN, PRINT and TESTVEC are the special
// vectors (input columns, print columns, vector-file columns) and the four
// pin vectors cannot be changed. "bus NAME format nets" defines or
// redefines a bus; "bus NAME format" changes only its format. A failing
// command changes no entry list and no print-watch flag or input mark.
#pragma once

void vector_cmd(char* args);
void bus_cmd(char* args);
