; An element assignment through a non-static index: a(i + 1) := b with a
; declared 0 to 7 becomes (for (assignment Z 0) to 7 (if (= T Z) ...)), T
; the temporary of i + 1; the index is back in the tree afterwards, so the
; second statement gets its own loop.
(entity Indexed
  (options no_line_number)
  (port b in bit 1)
  (port c in bit 2)
  (process p1
    (register a (vector 0 7))
    (register i (vector 2 0))
    (body begin (10 assignment (aref a (plus i 1)) b) (11 assignment (aref a (plus i 1)) c))))
