; Register arrays as unrelated bits: an unmarked array is declared bit by
; bit after warning 16, a generator temporary whole, a one-bit array as its
; single bit without a warning.
(entity Indep
  (options independent no_line_number)
  (process p
    (register arr (vector 3 1))
    (temporary tmp (vector 3 1))
    (register w (vector 5 5))))
