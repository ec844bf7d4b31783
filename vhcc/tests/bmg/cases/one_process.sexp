; One process with registers, element input ports behind a vector, an
; output port without element form, an owner signal and a register named
; like a port (in another letter case), which smart renaming prefixes.
(entity Counter
  (options no_line_number)
  (port clk in bit 1)
  (port "d(0)" in bit 2)
  (port "d(1)" in bit 3)
  (vector d in (vector 1 0))
  (port q out (vector 3 0) 4)
  (signal s bit)
  (process p1
    (register cnt (vector 3 0))
    (register CLK bit)
    (variable v bit)
    (body 10 assign q cnt)
    (init 11 assign cnt 0)))
