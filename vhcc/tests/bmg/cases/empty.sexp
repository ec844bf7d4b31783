; The smallest entity: one process and nothing else.
(entity Empty
  (options no_line_number)
  (process p))
