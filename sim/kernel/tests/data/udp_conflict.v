// UDPs whose rows contradict each other: combinational row 2 lies within
// row 1 with another output (warning 22230), and on the clock of the
// sequential UDP row 2's edge (01) lies within row 1's p with another output
// (22231).
primitive udp_overlap (y, a, b);
  output y;
  input a, b;
  table
      0 ? : 0 ;
      0 1 : 1 ;
      1 ? : 1 ;
  endtable
endprimitive

primitive udp_edge_overlap (q, d, ck);
  output q;
  reg q;
  input d, ck;
  table
      1 p    : ? : 1 ;
      1 (01) : ? : 0 ;
      0 p    : ? : 0 ;
      ? n    : ? : - ;
      * ?    : ? : - ;
  endtable
endprimitive

module udp_conflict (y, q, a, b);
  output y, q;
  input a, b;
  udp_overlap o (y, a, b);
  udp_edge_overlap e (q, a, b);
endmodule
