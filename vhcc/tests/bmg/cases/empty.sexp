; The smallest entity: one process and nothing else; its concurrent block
; holds no statement, so no concurrent banners are written.
(entity Empty
  (options no_line_number)
  (concurrent)
  (process p))
