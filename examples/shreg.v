// A two-stage shift register with an enable, on the suite's flip-flop
// kyp_dff1 (Q, D, CK, SET, CLR; set and clear active low, held off).
module shreg (CK, EN, D, Q0, Q1);
  input CK, EN, D;
  output Q0, Q1;
  wire d0;
  and g0 (d0, EN, D);
  kyp_dff1 f0 (Q0, d0, CK, 1'b1, 1'b1);
  kyp_dff1 f1 (Q1, Q0, CK, 1'b1, 1'b1);
endmodule
