// The printers' numbered-message layer: counts messages per hundred-class of
// their numbers and prints the closing summary (final_error), which fodelay
// also uses. Classes of a number: 0-99 message, 100-399 warning, 400-699
// error, 700-999 fatal error, 1000-1099 special.
#pragma once

#include <cstdint>
#include <cstdio>

// The message counters and adjustments (process-wide).
struct prt_messages {
  int32_t msg_counts[11] = {};  // one per hundred-class, 0-99 .. 1000-1099
  int16_t warning_flag = 0;     // added to the warnings shown
  int16_t kill_flag = 0;        // added to the errors shown
  int16_t err_count1 = 0;       // warnings at the last final_error
  int16_t errors = 0;           // errors at the last final_error
  const char* starz = "\n****************************************\n";
  int32_t sml_task = 0;         // 1: print the line number with each message
  int32_t line_number = 1;
  const void* init_pointer = nullptr;
  int32_t last_number = 0;      // the number that 0 repeats
};

extern prt_messages prt_msg;

// Stores a pointer that nothing reads.
void init_error(const void* pointer);

// Counts message `number` (0 repeats the previous number uncounted; numbers
// outside 0..1099 are not counted) and, for numbers from 400, prints it on
// standard error with its class prefix. From 700 it also prints the fatal
// banner and ends the program with the number as exit status. Returns the
// number for 400..699, else 0.
int error(int number, const char* format, ...);

// Prints message `number` with its class prefix on `stream`, uncounted.
void put_error(FILE* stream, int number, const char* format, ...);

// Prints the stored summary lines again on `stream`.
void stars(FILE* stream);

// The closing summary on standard error (nothing when there were no
// warnings or errors). Returns errors + fatal errors.
int final_error();
