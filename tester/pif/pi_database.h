// Database operations of the handle interface: open, save, close, copy,
// rename and delete databases; their check status, tester model code,
// modified flag, property list and row count.
#pragma once

#include <cstdio>

#include "tester/pif/pif.h"

int PIFdataBaseSetTmpDir(const char* dir);
const char* PIFdataBaseGetTmpDir();
// 1 when path is a directory holding "wdb.h".
int PIFdataBaseExists(const char* path);
// Slot of the database open under exactly this path, -1 when none.
int PIFdataBaseAlreadyOpen(const char* path);
// Opens (or creates) every part of the database at path; mode 1 works on
// its files, 0 on copies. The handle, or null (nothing touched) when the
// library start-up or the store fails.
PIFdbHandle PIFdataBaseOpen(const char* path, int mode, int columns, int cachePages);
// Saves in place (null path) or a copy into path; 1 or 0.
int PIFdataBaseSave(PIFdbHandle db, const char* path);
int PIFdataBaseClose(PIFdbHandle db);
int PIFdataBaseDelete(const char* path);
int PIFdataBaseRename(const char* oldPath, const char* newPath);
int PIFdataBaseCompatible(const char* path);
int PIFdataBaseSetPmode(PIFdbHandle db, int code);
int PIFdataBaseInqPmode(PIFdbHandle db);
int PIFdataBaseRowCount(PIFdbHandle db);
int PIFdataBaseDeferUpdate(PIFdbHandle db);
int PIFdataBaseResumeUpdate(PIFdbHandle db);
// Check-status value 0..3 (pattern errors, timing errors, pattern
// warnings, timing warnings); -1 when not checked or another selector.
int PIFdataBaseInqStatusValue(PIFdbHandle db, int which);
int PIFdataBaseInqStatus(PIFdbHandle db);
const char* PIFdataBaseInqStatusMessage(PIFdbHandle db);
// Runs the checker (limit 5) reporting to stream (stderr when null).
int PIFdataBaseCheck(PIFdbHandle db, int timing, int patterns, FILE* stream);
int PIFdataBaseReportCheckMessages(PIFdbHandle db, FILE* stream);
// Runs the checker's damage checks alone (WDBcheckStructure): nothing is
// reported, stored or changed. Call before reading a database as a whole.
// 1 when its structure holds, 0 when corrupt data was met, -1 when the
// checks could not run.
int PIFdataBaseCheckStructure(PIFdbHandle db);
char* PIFdataBaseInqName(PIFdbHandle db);
int PIFdataBaseCopyNoPattern(const char* newPath, const char* oldPath);
PIFdbHandle PIFdataBaseCopyNoPattern2(const char* newPath, PIFdbHandle db);
int PIFdataBaseInqModified(PIFdbHandle db);
int PIFdataBaseSetModified(PIFdbHandle db);
PIFobjId PIFdataBaseInqPropertyList(PIFdbHandle db);
int PIFdataBaseSetPropertyList(PIFdbHandle db, PIFobjId list);
