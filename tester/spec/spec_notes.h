// Client notifications: operations that change an instance post a note
// (what changed, and per registry entry whether its client has still to
// read it); posting calls every client registered for the instance. Notes
// about the same change merge into one. Bulk operations (file reading,
// undo, clipboard operations) switch posting off while they run. Notes live
// in Spec.notes until cut or cleared. Single-threaded.
#pragma once

#include <cstdint>
#include <vector>

#include "tester/spec/spec_registry.h"

// Where an editor's change came from; editors fill it before an operation.
struct SpecEdInfo {
  intptr_t widget = 0;
  int sheetIndex = 0;
  const char* sheetName = nullptr;
  int setIndex = 0;
  const char* setName = nullptr;
  int rowIndex = 0;
  int column = 0;
};

// Note types 0 to 18 (see ss_noteDump for their words).
struct SpecNote {
  int type = 0;
  SpecInstance* instance = nullptr;
  SpecSymbol* symbol = nullptr;
  int sheet = 0;
  int row = 0;
  int from = 0, to = 0;
  int clientCount = 0;
  std::vector<int> clientFlags;  // 1: that registry entry's client has not read it
  SpecEdInfo editorInfo;
};

// Switches posting on or off; returns on.
int ss_notification(int on, int second);
// Posts a note (merged with an equal one) and notifies the instance's
// clients; nothing when posting is off or no client is registered.
SpecStatus ss_noteAdd(SpecInstance* in, int type, int a, SpecSymbol* symbol, int b, SpecEdInfo* info);
// Calls every registered client of the instance; returns the instance.
SpecInstance* ss_notifyClients(SpecInstance* in);
// 1 and a copy of the next note of the instance that this client has not
// read (from index start), marking it read; 0 when none.
int ss_noteInfo(int key, SpecInstance* in, int start, SpecNote* out);
SpecStatus ss_noteCut(SpecNote* note);
SpecStatus ss_noteClear();
// Writes every note to standard error; returns value.
int ss_noteDump(int value);
// The dump line of one note (without the newline).
std::string ss_noteLine(const SpecNote* n);

SpecEdInfo* ss_noteEdInfoId();
int ss_noteEdInfoClear(int value);
intptr_t ss_noteEdInfoSetWidget(intptr_t value);
int ss_noteEdInfoSetSheetIndex(int value);
const char* ss_noteEdInfoSetSheetName(const char* value);
int ss_noteEdInfoSetSetIndex(int value);
const char* ss_noteEdInfoSetSetName(const char* value);
int ss_noteEdInfoSetRowIndex(int value);
int ss_noteEdInfoSetColumn(int value);
