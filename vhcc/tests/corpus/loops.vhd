entity loops is
  port (d : in bit_vector(7 downto 0); p : out bit);
end loops;

architecture behav of loops is
begin
  process
    variable acc : bit;
    variable i : integer;
  begin
    acc := '0';
    for k in 0 to 7 loop
      acc := acc xor d(k);
    end loop;
    i := 0;
    while i < 8 loop
      i := i + 1;
    end loop;
    p <= acc;
    wait on d;
  end process;
end behav;
