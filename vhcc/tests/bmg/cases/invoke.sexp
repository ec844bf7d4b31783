; Subprogram inlining with both comment switches on and line markers on:
; the first expansion of MyFunc (line 77) with actuals act0, act1 for the
; formals f0 (in) and f1 (out) and the locals loc0 (a bit) and loc1 (bits 7
; down to 0); a second expansion (line 78) gets the prefix myfunc2__.
(entity Inline
  (options main_comments proc_section)
  (port act0 in bit 1)
  (function MyFunc bit 5
    (formals (f0 in bit) (f1 out bit))
    (locals (loc0 bit) (loc1 (vector 7 0)))
    (body (20 assignment loc0 f0) (21 assignment f1 loc0) (22 assignment MyFunc (not f0))))
  (process p1
    (register act1 bit)
    (register z bit)
    (body begin (77 assignment z (MyFunc act0 act1)) (78 assignment z (MyFunc z act1)))))
