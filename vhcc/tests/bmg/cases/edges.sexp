; Edge conditions through the condition normaliser: the products of an
; edge condition stay off the temporary's lines and stand in its edge list,
; which the condition printer reads back (up_edge(clk) and down_edge(clk)
; alone print no line of their own); an assignment of a logical value that
; holds an edge gets its edge follow-up lines.
(entity Edges
  (options exp_normalization)
  (port clk in bit 1)
  (port a in bit 2)
  (port b in bit 3)
  (process p1
    (register q bit)
    (register r bit)
    (body begin
      (10 if (up_edge clk) (assignment q a))
      (11 if (down_edge clk) (assignment q b))
      (12 if (and (up_edge clk) (eq a 1)) (assignment r b) (assignment r a))
      (13 assignment r (and (up_edge clk) b)))))
