// Edge-sensitive UDPs: a rising-edge flip-flop with an active-low clear
// (edge rows on every input), and one with an enable and a synchronous
// reset whose edge rows name only the clock and the data input (the other
// inputs get empty edge tables). Its level row "? ? 0 0" (hold while
// disabled) takes precedence over the edge row "1 r 0 0" (load 1).
primitive udp_dffr (q, d, ck, cn);
  output q;
  reg q;
  input d, ck, cn;
  initial q = 1'b0;
  table
  //  d  ck    cn  : q : q+
      ?  ?     0   : ? : 0 ;
      ?  ?     x   : 0 : 0 ;
      0  (01)  ?   : ? : 0 ;
      1  (01)  1   : ? : 1 ;
      0  (0x)  ?   : 0 : 0 ;
      1  (0x)  1   : 1 : 1 ;
      0  (x1)  ?   : 0 : 0 ;
      1  (x1)  1   : 1 : 1 ;
      ?  (?0)  ?   : ? : - ;
      ?  (1x)  ?   : ? : - ;
      *  ?     ?   : ? : - ;
      ?  ?     (?1) : ? : - ;
  endtable
endprimitive

primitive udp_dffe (q, d, ck, en, rst);
  output q;
  reg q;
  input d, ck, en, rst;
  table
  //  d  ck   en rst : q : q+
      ?  r    ?  1   : ? : 0 ;
      0  r    1  0   : ? : 0 ;
      1  r    1  0   : ? : 1 ;
      1  r    0  0   : ? : 1 ;
      0  r    0  0   : ? : - ;
      ?  n    ?  ?   : ? : - ;
      *  ?    ?  ?   : ? : - ;
      ?  ?    0  0   : ? : - ;
  endtable
endprimitive

module udp_edge (q1, q2, d, ck, cn, en, rst);
  output q1, q2;
  input d, ck, cn, en, rst;
  udp_dffr f1 (q1, d, ck, cn);
  udp_dffe f2 (q2, d, ck, en, rst);
endmodule
