-- The full adder of fulladd.v in structural VHDL on the suite's gates
-- (the VHDL road to a fault list in the top README.md).
entity fulladd is
  port (a, b, cin : in bit; sum, cout : out bit);
end fulladd;
architecture st of fulladd is
  component xor_gate port (o : out bit; i1, i2 : in bit); end component;
  component and_gate port (o : out bit; i1, i2 : in bit); end component;
  component or_gate port (o : out bit; i1, i2 : in bit); end component;
  signal s1, c1, c2 : bit;
begin
  g1: xor_gate port map (s1, a, b);
  g2: xor_gate port map (sum, s1, cin);
  g3: and_gate port map (c1, a, b);
  g4: and_gate port map (c2, s1, cin);
  g5: or_gate port map (cout, c1, c2);
end st;
