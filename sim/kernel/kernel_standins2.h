// Stand-ins for kernel state that the simulator control reads. They carry
// their final names; the kernel replaces them.
#pragma once

// 1 while the model's initial-state file (<model>.ins) runs; its commands
// are not announced.
extern int sim_reading_ins_file;
