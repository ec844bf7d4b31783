; The procedures section with a procedure of twelve formals (ten names on
; the first line, then the remaining two) and a function with two locals.
(entity Procs
  (options proc_section no_line_number)
  (port a in bit 1)
  (procedure wide 3
    (formals (p1 in bit) (p2 in bit) (p3 in bit) (p4 in bit) (p5 in bit) (p6 in bit)
             (p7 out bit) (p8 out bit) (p9 inout bit) (p10 inout bit) (p11 in (vector 3 0)) (p12 out bit))
    (body (4 assignment p12 p1)))
  (function f (vector 1 0) 6 (formals (u in (vector 1 0))) (locals (t bit) (v (vector 1 0)))
    (body (7 assignment f u)))
  (process p (register r bit) (body begin (10 assignment r a))))
