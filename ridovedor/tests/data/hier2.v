// Modules used before their definition, several levels, buses through
// concatenations and named connections, empty connections by position.
module top (clk, din, dout, sel);
  input clk; input [15:0] din; output [7:0] dout; input [2:0] sel;
  wire [7:0] t0, t1; wire s;
  stage a0 (.clk(clk), .d(din[7:0]), .q(t0), .s(sel[0]));
  stage a1 (clk, din[15:8], t1, sel[1]);
  merge m (t0, t1, {sel[2], s}, dout);
  stage a2 (clk, {t0[3:0], t1[7:4]}, , s);
endmodule
module stage (clk, d, q, s);
  input clk; input [7:0] d; output [7:0] q; input s;
  cell8 c (.o(q), .i(d), .c(clk));
  cell8 c2 (q, d, s);
endmodule
module merge (a, b, c, y);
  input [7:0] a, b; input [1:0] c; output [7:0] y;
  cell8 x (y, {a[7:6], b[5:0]}, c[1]);
endmodule
module cell8 (o, i, c); output [7:0] o; input [7:0] i; input c; endmodule
