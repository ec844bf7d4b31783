entity inv is
  port (i : in bit; o : out bit);
end inv;

architecture rtl of inv is
begin
  o <= not i;
end rtl;

entity chain is
  port (x : in bit; y : out bit);
end chain;

architecture netlist of chain is
  component inv
    port (i : in bit; o : out bit);
  end component;
  signal m : bit;
begin
  u1 : inv port map (x, m);
  u2 : inv port map (i => m, o => y);
end netlist;
