// Paths, directories, files, temporary names, date texts, signals and the
// start-up of the tester database library.
//
// Path results lie in module buffers overwritten by the next call of the same
// family (PBformFile, PBformQrbFile and PBformTmpFile share one). The
// fixed-size path buffers hold PB_PATH_MAX - 1 characters: a longer path is
// refused with an error entry whose saved errno is ENAMETOOLONG, never cut.
// Temporary files are created exclusively (mode 0600, no symbolic link
// followed) by PBformTmpFile, so a name cannot be planted in advance.
// Only one directory listing is open at a time.
#pragma once

#include <csignal>
#include <ctime>

inline constexpr int PB_PATH_MAX = 256;

// Path pieces.
const char* PBextractFileName(const char* path);
// Cuts the path in place at its last '/'; returns it.
char* PBmakeDirName(char* path);
// dir + '/' + name (no doubled '/'); a leading "///" loses one '/'.
const char* PBformDir(const char* dir, const char* name);
// dir + '/' + name in the file path buffer; null (entry pushed) when too long.
const char* PBformFile(const char* dir, const char* name);
// PBformDir(library dir, sub) + '/' + name in the file path buffer.
const char* PBformQrbFile(const char* sub, const char* name);
// A new temporary file in dir: created empty and exclusively, mode 0600;
// its path in the file path buffer, or null with an entry pushed.
const char* PBformTmpFile(const char* dir);
// The next name "<prefix>qrb<pid %05u><counter %02u>"; null for a long prefix.
const char* PBmakeTmpName(const char* prefix);

// Library and temporary directories (at most PB_PATH_MAX - 1 characters; a
// longer one is refused with -2 and an entry).
int setQRBdir(const char* dir);
const char* getQRBdir();
int setQRB_tmpdir(const char* dir);
const char* getQRB_tmpdir();
void setQRB_tmpEnviron(int flag);

// Directories: 0 or -2.
int PBcreateDir(const char* path);
int PBcreateDirForFile(const char* file);
int PBremoveDir(const char* path);
const char* PBcurrentDir();
// 1 for a listable directory; otherwise 0 and the error stack is cleared.
int PBdirExists(const char* path);
// The one directory listing of the process.
int PBopenDir(const char* path);
int PBlengthNameInDir();
// Copies the next name into buf (PBlengthNameInDir() + 1 bytes); 0 or -1.
int PBnextNameInDir(char* buf);
void PBcloseDir();
// Deletes every entry of the directory and the directory; 0 or -2.
int PBnukeDir(const char* path);
// The path relative to the current directory, in a module buffer.
const char* PBstripPWD(const char* path);
char* QRBinqExtension(char* name);
// Gives *name the extension (see the README); may replace *name by a new text.
void QRBcheckExtension(char** name, const char* ext);

// Files.
int PBfileExists(const char* path);
int PBunlink(const char* path);
int PBcopyNFile(const char* dest, const char* src, long count);
int PBcopyFile(const char* dest, const char* src);
int PBrenameFile(const char* oldpath, const char* newpath);

// Time.
time_t* PBGetTime();
const char* PBDateAndTime();
int PBUpcaseTime(int flag);
void PBddmmyy(int* day, int* month, int* year);

// Signals with System V semantics (a handler stays installed).
using PBsigHandler = void (*)(int);
PBsigHandler PBsignal(int sig, PBsigHandler handler);
int PBsigBlock(int sig);
int PBsigUnblock(int sig);

// Library start-up: 0, or -2 when QRBDIR is not set.
int QRBinit();
// Runs QRBinit, prints the notice and banner; 1 (0 when QRBinit failed).
int QRBnotice(const char* version);
// For tests: forgets the initialisation so that QRBinit runs again.
void QRBinitReset();
