; The statement generators on the examples of their rules: a self
; assignment (warning 17, nothing printed), x + 1, 1 + x and x - 1 as
; @XINC/@XDEC (warning 14 once per line), x + 2 as an expression, a
; relational value through its temporary, n mod 4 (n of two bits)
; written as x, if/else with "\n" after each branch, a case alternative
; generated once per choice and ended by others (warning 11), and a wait
; whose condition stays on every later line.
(entity Stmts
  (options no_cond_normalization)
  (port a in bit 1)
  (port b in bit 2)
  (port c in bit 3)
  (process p1
    (register x (vector 2 0))
    (register n (vector 1 0))
    (register r bit)
    (body begin
      (10 assignment r r)
      (11 assignment x (plus x 1))
      (12 assignment x (plus 1 x))
      (13 assignment x (minus x 1))
      (14 assignment x (plus x 2))
      (15 assignment r (eq a b))
      (16 assignment x (mod n 4))
      (17 if (and a b) (assignment r 1) (assignment r c))
      (18 case n ((0 1) (assignment x 1)) ((2) (assignment x 2)) ((others) (assignment x 3)))
      (19 waitfor c)
      (20 assignment r a))))
