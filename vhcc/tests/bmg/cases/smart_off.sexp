; Smart renaming off, banner and line markers on: every process name is
; prefixed; eleven input ports (ten per line); inout element ports; an
; output element port of a one-bit vector; a memory and a pseudo register;
; a subprogram ahead of the processes; a concurrent statement block.
(entity Alu
  (options smart_rename_off)
  (port a0 in bit 1) (port a1 in bit 2) (port a2 in bit 3) (port a3 in bit 4)
  (port a4 in bit 5) (port a5 in bit 6) (port a6 in bit 7) (port a7 in bit 8)
  (port a8 in bit 9) (port a9 in bit 10) (port a10 in bit 11)
  (port "b__0" inout bit 12)
  (port "b__1" inout bit 13)
  (vector b inout (vector 1 0))
  (port y out bit 14)
  (port "z(0)" out bit 15)
  (vector z out (vector 0 0))
  (concurrent (20 assign y a0))
  (subprogram helper)
  (process p1
    (register m (memory 0 255 7 0))
    (pseudo t bit)
    (body 30 assign y a1))
  (process p2
    (register r (vector 7 0))
    (variable k integer)
    (body 40 assign y a2)))
