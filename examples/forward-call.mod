MODULE PingPong;

VAR rounds;

PROCEDURE Ping;
BEGIN
  rounds := rounds - 1;
  IF rounds > 0 THEN
    Pong
  END
END Ping;

PROCEDURE Pong;
BEGIN
  Ping
END Pong;

BEGIN
  rounds := 3;
  Ping
END PingPong;
