// Sequential primitives whose next state reads the present state (hold,
// toggle, enable) or whose tables carry power pins and a notifier, for the
// converter's tests. Every one must be converted into a module that gives
// the table's value wherever the table gives 0 or 1.
`timescale 1ns / 1ps

// Latch open while GATE is 0, with a notifier and power pins (ground last).
primitive u_lat_lo_pg (Q, D, GATE, NOTIFIER, VPWR, VGND);
  output Q; reg Q;
  input D, GATE, NOTIFIER, VPWR, VGND;
  table
  // D GATE NTF VPWR VGND : Q : Q+
     0  0    ?   1    0   : ? : 0 ;
     1  0    ?   1    0   : ? : 1 ;
     ?  1    ?   1    0   : ? : - ;
     0  x    ?   1    0   : 0 : 0 ;
     1  x    ?   1    0   : 1 : 1 ;
     ?  ?    *   1    0   : ? : x ;
     ?  ?    ?   *    ?   : ? : x ;
     ?  ?    ?   ?    *   : ? : x ;
  endtable
endprimitive

// Latch open while GATE is 1, power pins, no notifier.
primitive u_lat_pg (Q, D, GATE, VPWR, VGND);
  output Q; reg Q;
  input D, GATE, VPWR, VGND;
  table
     0  1  1  0 : ? : 0 ;
     1  1  1  0 : ? : 1 ;
     ?  0  1  0 : ? : - ;
     0  x  1  0 : 0 : 0 ;
     1  x  1  0 : 1 : 1 ;
     ?  ?  *  ? : ? : x ;
     ?  ?  ?  * : ? : x ;
  endtable
endprimitive

// The same with an active-high reset.
primitive u_lat_pg_r (Q, D, GATE, RESET, VPWR, VGND);
  output Q; reg Q;
  input D, GATE, RESET, VPWR, VGND;
  table
     ?  ?  1  1  0 : ? : 0 ;
     0  1  0  1  0 : ? : 0 ;
     1  1  0  1  0 : ? : 1 ;
     ?  0  0  1  0 : ? : - ;
     ?  0  *  1  0 : 0 : 0 ;
     ?  ?  ?  *  ? : ? : x ;
     ?  ?  ?  ?  * : ? : x ;
  endtable
endprimitive

// JK flip-flop on the falling clock.
primitive u_jk (q, j, k, clk);
  output q; reg q; input j, k, clk;
  initial q = 1;
  table
     0 0 f : ? : - ;
     0 1 f : ? : 0 ;
     1 0 f : ? : 1 ;
     1 1 f : 0 : 1 ;
     1 1 f : 1 : 0 ;
     ? ? r : ? : - ;
     * ? ? : ? : - ;
     ? * ? : ? : - ;
  endtable
endprimitive

// Toggle flip-flop with active-low set and clear.
primitive u_tff_sc (q, t, clk, sn, cn);
  output q; reg q; input t, clk, sn, cn;
  table
     ? ? 0 1 : ? : 1 ;
     ? ? 1 0 : ? : 0 ;
     0 r 1 1 : ? : - ;
     1 r 1 1 : 0 : 1 ;
     1 r 1 1 : 1 : 0 ;
     ? (?0) 1 1 : ? : - ;
     * ? ? ? : ? : - ;
     ? ? (?1) 1 : ? : - ;
     ? ? 1 (?1) : ? : - ;
  endtable
endprimitive

// Flip-flop with a data enable: holds while DE is 0.
primitive u_dff_en (Q, D, DE, CLK);
  output Q; reg Q; input D, DE, CLK;
  table
     0 1 (01) : ? : 0 ;
     1 1 (01) : ? : 1 ;
     ? 0 (01) : ? : - ;
     0 ? (01) : 0 : 0 ;
     1 ? (01) : 1 : 1 ;
     ? ? (?0) : ? : - ;
     * ? ? : ? : - ;
     ? * ? : ? : - ;
  endtable
endprimitive

// Scan flip-flop with a data enable, reset, notifier and power pins
// (9 inputs): scan data while SCE is 1, data while DE is 1, else hold.
primitive u_sdff_en (Q, D, DE, SCD, SCE, CLK, RESET, NOTIFIER, VPWR, VGND);
  output Q; reg Q;
  input D, DE, SCD, SCE, CLK, RESET, NOTIFIER, VPWR, VGND;
  table
  // D DE SCD SCE CLK RESET NTF VPWR VGND : Q : Q+
     ?  ?  ?   ?   ?   1     ?   1    0   : ? : 0 ;
     ?  ?  0   1   r   0     ?   1    0   : ? : 0 ;
     ?  ?  1   1   r   0     ?   1    0   : ? : 1 ;
     0  1  ?   0   r   0     ?   1    0   : ? : 0 ;
     1  1  ?   0   r   0     ?   1    0   : ? : 1 ;
     ?  0  ?   0   r   0     ?   1    0   : ? : - ;
     ?  ?  ?   ?   (?0) ?    ?   1    0   : ? : - ;
     *  ?  ?   ?   ?   ?     ?   1    0   : ? : - ;
     ?  *  ?   ?   ?   ?     ?   1    0   : ? : - ;
     ?  ?  *   ?   ?   ?     ?   1    0   : ? : - ;
     ?  ?  ?   *   ?   ?     ?   1    0   : ? : - ;
     ?  ?  ?   ?   b   (?0)  ?   1    0   : ? : - ;
     ?  ?  ?   ?   ?   ?     *   1    0   : ? : x ;
     ?  ?  ?   ?   ?   ?     ?   *    ?   : ? : x ;
     ?  ?  ?   ?   ?   ?     ?   ?    *   : ? : x ;
  endtable
endprimitive

// Ten inputs: a scan flip-flop with set and reset, data enable, notifier
// and power pins.
primitive u_sdff_sr (Q, D, DE, SCD, SCE, CLK, SETB, RESETB, NOTIFIER, VPWR, VGND);
  output Q; reg Q;
  input D, DE, SCD, SCE, CLK, SETB, RESETB, NOTIFIER, VPWR, VGND;
  table
     ?  ?  ?   ?   ?   0  1  ?  1  0 : ? : 1 ;
     ?  ?  ?   ?   ?   1  0  ?  1  0 : ? : 0 ;
     ?  ?  0   1   r   1  1  ?  1  0 : ? : 0 ;
     ?  ?  1   1   r   1  1  ?  1  0 : ? : 1 ;
     0  1  ?   0   r   1  1  ?  1  0 : ? : 0 ;
     1  1  ?   0   r   1  1  ?  1  0 : ? : 1 ;
     ?  0  ?   0   r   1  1  ?  1  0 : ? : - ;
     ?  ?  ?   ?   f   ?  ?  ?  1  0 : ? : - ;
     *  ?  ?   ?   ?   ?  ?  ?  1  0 : ? : - ;
     ?  *  ?   ?   ?   ?  ?  ?  1  0 : ? : - ;
     ?  ?  *   ?   ?   ?  ?  ?  1  0 : ? : - ;
     ?  ?  ?   *   ?   ?  ?  ?  1  0 : ? : - ;
     ?  ?  ?   ?   ?   r  1  ?  1  0 : ? : - ;
     ?  ?  ?   ?   ?   1  r  ?  1  0 : ? : - ;
     ?  ?  ?   ?   ?   ?  ?  *  1  0 : ? : x ;
     ?  ?  ?   ?   ?   ?  ?  ?  *  ? : ? : x ;
     ?  ?  ?   ?   ?   ?  ?  ?  ?  * : ? : x ;
  endtable
endprimitive

// Edge forms: (?0), *, b and x rows on a flip-flop with a reset.
primitive u_dff_forms (q, d, clk, r);
  output q; reg q; input d, clk, r;
  table
     ? ? 1 : ? : 0 ;
     0 (01) 0 : ? : 0 ;
     1 (01) 0 : ? : 1 ;
     0 (x1) 0 : 0 : 0 ;
     1 (x1) 0 : 1 : 1 ;
     ? (?0) ? : ? : - ;
     * b ? : ? : - ;
     ? b (?0) : ? : - ;
     ? x 0 : ? : x ;
  endtable
endprimitive
