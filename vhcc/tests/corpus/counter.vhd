entity counter is
  generic (width : integer);
  port (clk, rst : in bit; q : out bit_vector(3 downto 0));
end counter;

architecture behav of counter is
  signal cnt : bit_vector(3 downto 0);
begin
  q <= cnt;
  tick : process (clk, rst)
    variable n : integer;
  begin
    if rst = '1' then
      cnt <= "0000";
    elsif clk = '1' then
      case cnt is
        when "0000" => cnt <= "0001";
        when "0001" => cnt <= "0010";
        when others => cnt <= "0000";
      end case;
    end if;
  end process tick;
end behav;
