// Four flip-flops whose outputs reach the outputs through assignments
// with a concatenation on the left, in an order that differs from the
// vector's: y[0] takes q[3], z takes q[2], y[2:1] take q[1:0]; the
// flip-flops' inputs come from the inputs the same way.
module c4(CK,d,y,z);
input CK;
input [3:0] d;
output [2:0] y;
output z;
  wire [3:0] q, e;
  wire [1:0] h;
  dff DFF_0(CK,q[0],e[0]);
  dff DFF_1(CK,q[1],e[1]);
  dff DFF_2(CK,q[2],e[2]);
  dff DFF_3(CK,q[3],e[3]);
  assign {y[0], z, y[2:1]} = q;
  assign {e[1:0], h} = {d[0], d[3], d[1], d[2]};
  assign {e[3], e[2]} = h;
endmodule
