// The built-in storage primitives through the library modules: a DFF1 with
// set and clear, a DLATCH with set and clear, and a MEMCELL.
module storage (q1, q2, q3, d, ck, en, sn, cn);
  output q1, q2, q3;
  input d, ck, en, sn, cn;
  kyp_dff1 f (q1, d, ck, sn, cn);
  kyp_dlatch l (q2, d, en, sn, cn);
  kyp_memcell m (q3, d);
endmodule
