// The cells of the scan example, built from the suite's primitives.
//
// dff replaces the behavioural D flip-flop of the ISCAS-89 netlists (whose
// "always" block the compiler does not synthesise) by the suite's flip-flop
// kyp_dff1 (Q, D, CK, SET, CLR; set and clear active low, held inactive).
// sdff is its scan flip-flop: with TE at 1 it takes SI, else D. inv and
// tbuf are the gates the stitcher inserts (an inverter and the buffer of
// the test-control signals), named in scan_cells.map.
module dff (CK, Q, D);
  input CK, D;
  output Q;
  kyp_dff1 ff (Q, D, CK, 1'b1, 1'b1);
endmodule

module sdff (D, SI, TE, CK, Q);
  input D, SI, TE, CK;
  output Q;
  wire nte, keep, shift, d;
  not (nte, TE);
  and (keep, D, nte);
  and (shift, SI, TE);
  or (d, keep, shift);
  kyp_dff1 ff (Q, d, CK, 1'b1, 1'b1);
endmodule

module inv (Z, A);
  input A;
  output Z;
  not (Z, A);
endmodule

module tbuf (Z, A);
  input A;
  output Z;
  buf (Z, A);
endmodule
