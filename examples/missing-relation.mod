MODULE Countdown;

VAR i;

BEGIN
  i := 10;
  WHILE i DO
    i := i - 1
  END
END Countdown;
