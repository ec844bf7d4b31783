// Every kind of primitive, compact, for the reader's fuzz test.
module top (y, a, b); output y; input a, b; wire w; endmodule
primitive c1 (q, a, b, \e[0] );
  output q; input a, b, \e[0] ;
  table 1 b ? : 1 ; 0 ? 0 : 0 ; x 1 1 : x ; endtable
endprimitive
primitive f1 (q, d, clk, n);
  output q; reg q; input d, clk, n;
  initial q = 1'b0;
  table
    0 (01) ? : ? : 0 ; 1 r ? : ? : 1 ; ? (10) ? : ? : - ; * ? ? : ? : - ;
    ? (0x) ? : 1 : 1 ; ? ? * : ? : x ; 1 (x1) ? : 1 : 1 ;
  endtable
endprimitive
primitive l1 (q, d, en, s);
  output q; reg q; input d, en, s;
  initial q = 1;
  table 0 1 1 : ? : 0 ; 1 1 ? : ? : 1 ; ? 0 1 : ? : - ; ? ? 0 : ? : 1 ; (00) 0 1 : 0 : 0 ; endtable
endprimitive
primitive k2 (q, d, c1, c2);
  output q; reg q; input d, c1, c2;
  table 0 r 0 : ? : 0 ; 1 f 0 : ? : 1 ; 0 0 p : ? : 0 ; 1 0 R : ? : 1 ; ? ? n : ? : - ; endtable
endprimitive
// tail
