// One-shot timers on the process's single alarm signal, abort hooks, the
// "working" line and the in-place counter of the tester database library.
//
// The timers own SIGALRM: their callbacks run inside the signal handler.
// Code that must not be interrupted by a callback (the allocator, around the
// system allocator) holds them with QRBblockTimer; an alarm that expires
// while held is deferred to QRBunblockTimer. The alarm itself goes through
// the `alarm` hook of qrb_hooks.h, so tests arm a fake one and fire the
// handler with raise(SIGALRM).
#pragma once

inline constexpr int QRB_MAX_TIMERS = 64;

using QRBtimerCallback = void (*)(int argument);

// Arms a one-shot timer; 0. While held: nothing, returns `seconds`. -2 (with
// a line on standard output) when a foreign alarm is pending or 64 timers are
// outstanding; the timers and the alarm then stay as they were.
int QRBsetTimer(int seconds, QRBtimerCallback callback, int argument);
// Holds the timers: an expiry meanwhile is deferred.
void QRBblockTimer();
// Releases the hold, handles a deferred expiry and returns `pointer`.
void* QRBunblockTimer(void* pointer);
// Drops every timer and the hold and cancels the alarm (tests, and programs
// that give the alarm back).
void QRBtimerReset();

// Abort hooks of an interactive front end; all do nothing while disabled.
using QRBabortHook = int (*)(void* pointer);
int QRBabortEnable(QRBabortHook start, QRBabortHook check, QRBabortHook end);
void QRBabortDisable();
void QRBabortInit(void* pointer);
void QRBabortEnd(void* pointer);
int QRBabortCheck(void* pointer);
int QRBabortTriggered();
int QRBabortIsEnabled();

// The working line on a terminal, refreshed every `seconds`.
int QRBworkingInit(int seconds);
void QRBworkingNextPhase();
// Writes the count and as many backspaces on a terminal's standard error.
void QRBreportProgress(long count);
// User and system CPU time of the process and its children, ticks / 60.
long QRBgetCPUtime();
