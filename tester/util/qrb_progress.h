// Percentage progress reports of long database operations.
//
// On a terminal (or when the environment variable "isatty2" is set) the
// report line is rewritten in place on standard error; otherwise it goes into
// the status file "qrbstatus<pid>" of the current directory for a front end
// to read. QRBDOPROGRESS_OFF switches reporting off. The clock is checked
// at the first step after setup and every 101st step after, through the
// `now` hook of qrb_hooks.h.
#pragma once

#include <cstdio>

void QRBsetDoProgressReport(int flag);
int QRBgetDoProgressReport();
// Starts a report over `total` items (0 or less: no percentage).
void QRBprogressSetup(long total, const char* label);
void QRBprogressExtend(long count);
// Counts one step and writes a report line when one is due.
void QRBprogressDuve(long done);
// Counts one step; 1 when a report is due now (nothing written).
int QRBprogressDuveTF();
// Writes "<label> a for b of c." at once.
void QRBprogressDuveOneOf(int a, int b, int c);
// End the report as done (state 2) or failed (state 1).
void QRBprogressDone(long done);
void QRBprogressFailed(long done);
// Makes the stream the progress stream; its length in bytes or -1.
long QRBlengthOfFile(FILE* stream);
// Adds consumed bytes of the progress stream (the text reader calls it).
void QRBprogressKludge(FILE* stream, long bytes);
long QRBpositionOfFile(FILE* stream);
// The line-written flag, cleared by the call.
int QRBprogressLineIsOut();
// The name of the status file of this process.
const char* QRBprogressStatusFile();
