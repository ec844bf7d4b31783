// Hand-written primitives of every class, for the converter's tests.
`timescale 1ns / 1ps

primitive u_and (q, a, b);
  output q; input a, b;
  table
    1 1 : 1 ;
    0 ? : 0 ;
    ? 0 : 0 ;
  endtable
endprimitive

primitive u_or3 (q, a, b, c);
  output q; input a, b, c;
  table
    0 0 0 : 0 ;
    1 ? ? : 1 ;
    ? 1 ? : 1 ;
    ? ? 1 : 1 ;
  endtable
endprimitive

primitive u_inv (q, a);
  output q; input a;
  table
    0 : 1 ;
    1 : 0 ;
  endtable
endprimitive

primitive u_xor (q, a, b);
  output q; input a, b;
  table
    0 0 : 0 ; 0 1 : 1 ; 1 0 : 1 ; 1 1 : 0 ;
  endtable
endprimitive

// Partial table: two of four combinations.
primitive u_part (q, a, b);
  output q; input a, b;
  table
    1 1 : 1 ;
    0 0 : 0 ;
  endtable
endprimitive

// Only rows giving 1.
primitive u_only1 (q, a, b);
  output q; input a, b;
  table
    1 1 : 1 ;
    0 1 : 1 ;
  endtable
endprimitive

// Rows with x and b.
primitive u_mixx (q, a, b, c);
  output q; input a, b, c;
  table
    1 b 0 : 1 ;
    0 ? ? : 0 ;
    1 x 1 : x ;
    1 ? 1 : 0 ;
  endtable
endprimitive

primitive u_dff_r (q, d, clk);
  output q; reg q; input d, clk;
  initial q = 1'b0;
  table
    0 (01) : ? : 0 ;
    1 (01) : ? : 1 ;
    ? (10) : ? : - ;
    * ? : ? : - ;
  endtable
endprimitive

primitive u_dff_f (q, d, clk);
  output q; reg q; input d, clk;
  initial q = 1;
  table
    0 f : ? : 0 ;
    1 f : ? : 1 ;
    ? p : ? : - ;
    ? (0x) : ? : - ;
    * ? : ? : - ;
  endtable
endprimitive

// Flip-flop with active-low asynchronous set and clear.
primitive u_dff_sc (q, d, clk, sn, cn);
  output q; reg q; input d, clk, sn, cn;
  table
    ? ? 0 1 : ? : 1 ;
    ? ? 1 0 : ? : 0 ;
    0 r 1 1 : ? : 0 ;
    1 r 1 1 : ? : 1 ;
    ? f 1 1 : ? : - ;
    * ? 1 1 : ? : - ;
    ? ? (?1) 1 : ? : - ;
    ? ? 1 (?1) : ? : - ;
  endtable
endprimitive

// Falling clock whose inverted net the set logic also uses: one inverter.
primitive u_dff_fs (q, d, clk, s);
  output q; reg q; input d, clk, s;
  table
    ? 1 0 : ? : 1 ;
    0 f 1 : ? : 0 ;
    1 f 1 : ? : 1 ;
    ? r ? : ? : - ;
    * ? ? : ? : - ;
  endtable
endprimitive

// Notifier at the second port.
primitive u_dff_ntf (q, d, ntf, clk);
  output q; reg q; input d, ntf, clk;
  table
    0 ? r : ? : 0 ;
    1 ? r : ? : 1 ;
    ? ? f : ? : - ;
    * ? ? : ? : - ;
    ? * ? : ? : x ;
  endtable
endprimitive

// Two clocks with the same active edge: one flip-flop, merged clock.
primitive u_dff_2ck (q, d, c1, c2);
  output q; reg q; input d, c1, c2;
  table
    0 r 0 : ? : 0 ;
    1 r 0 : ? : 1 ;
    0 0 r : ? : 0 ;
    1 0 r : ? : 1 ;
    ? f ? : ? : - ;
    ? ? f : ? : - ;
    * ? ? : ? : - ;
  endtable
endprimitive

// Clock c1 active on both edges, c2 on the rising edge: the transitions
// conflict, two flip-flops (class 2).
primitive u_class2 (q, d, c1, c2);
  output q; reg q; input d, c1, c2;
  table
    0 r 0 : ? : 0 ;
    1 r 0 : ? : 1 ;
    0 f 0 : ? : 0 ;
    1 f 0 : ? : 1 ;
    0 0 r : ? : 0 ;
    1 0 r : ? : 1 ;
    ? ? f : ? : - ;
    * ? ? : ? : - ;
  endtable
endprimitive

// Two clocks with different active edges: one merged clock cannot serve
// both, not convertible.
primitive u_mixedck (q, d, c1, c2);
  output q; reg q; input d, c1, c2;
  table
    0 r 0 : ? : 0 ;
    1 r 0 : ? : 1 ;
    0 0 f : ? : 0 ;
    1 0 f : ? : 1 ;
    ? f ? : ? : - ;
    ? ? r : ? : - ;
    * ? ? : ? : - ;
  endtable
endprimitive

primitive u_lat_h (q, d, en);
  output q; reg q; input d, en;
  initial q = 1'bx;
  table
    0 1 : ? : 0 ;
    1 1 : ? : 1 ;
    ? 0 : ? : - ;
  endtable
endprimitive

primitive u_lat_l (q, d, en);
  output q; reg q; input d, en;
  table
    0 0 : ? : 0 ;
    1 0 : ? : 1 ;
    ? 1 : ? : - ;
  endtable
endprimitive

// Latch with an active-low set pin.
primitive u_lat_s (q, d, en, s);
  output q; reg q; input d, en, s;
  table
    ? ? 0 : ? : 1 ;
    0 1 1 : ? : 0 ;
    1 1 1 : ? : 1 ;
    ? 0 1 : ? : - ;
  endtable
endprimitive

// No single enable: transparent while e1 or e2 is 1.
primitive u_lat_or (q, d, e1, e2);
  output q; reg q; input d, e1, e2;
  table
    0 1 ? : ? : 0 ;
    1 1 ? : ? : 1 ;
    0 ? 1 : ? : 0 ;
    1 ? 1 : ? : 1 ;
    ? 0 0 : ? : - ;
  endtable
endprimitive

// Data rows of one output value, no single enable: the data is constant.
primitive u_lat_one (q, d, e1, e2);
  output q; reg q; input d, e1, e2;
  table
    1 1 ? : ? : 1 ;
    1 ? 1 : ? : 1 ;
    ? 0 0 : ? : - ;
  endtable
endprimitive

// Every input a clock (class 0): set on a rising s, reset on a rising r,
// kept while both are 0.
primitive u_class0 (q, s, r);
  output q; reg q; input s, r;
  table
    (01) 0 : ? : 1 ;
    0 (01) : ? : 0 ;
    (?0) 0 : ? : - ;
    0 (?0) : ? : - ;
  endtable
endprimitive

// Three clocks with conflicting transitions: not convertible (class 4).
primitive u_class4 (q, a, b, c, d);
  output q; reg q; input a, b, c, d;
  table
    r 0 0 0 : ? : 1 ;
    f 0 0 1 : ? : 0 ;
    0 r 0 0 : ? : 0 ;
    0 f 1 0 : ? : 1 ;
    0 0 r 0 : ? : 1 ;
  endtable
endprimitive
