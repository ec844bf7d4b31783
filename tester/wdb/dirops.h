// Operations on a database directory as a whole: copy (whole or without
// pattern rows), temporary copy, move of the "wdb" files, deletion, and
// disposal of an open database with its files.
#pragma once

// Copies every part's files of src into dst (created when it does not hold
// a database; an existing directory without wdb.h is refused). Goes on past
// a failing part; 0 or -2.
int WDBcopy(const char* dst, const char* src);
// A new directory dst with the slot's database without pattern rows, tester
// data and scan states (subroutines kept, empty, under their numbers); the
// new slot (open, writable; the caller closes it) or -1.
int WDBcopyNoPattern(const char* dst, int slot);
// WDBcopyNoPattern into a new directory under the slot's temporary
// directory; the new slot or -1.
int WDBopenTempCopy(int slot);
// Moves every entry of src whose name begins with "wdb" into dst (created
// when missing; removed again when it was created here and a move fails);
// src is removed when it is then empty. 0 or -2.
int WDBrename(const char* src, const char* dst);
// Deletes the part files, wdb.h and the editor start-up files of a closed
// database, and the directory when it is then empty; -2 for a database
// that is open or when a step failed.
int WDBdelete(const char* dir);
// Destroys an open database with its files; the slot is free afterwards.
int WDBdispose(int slot);
