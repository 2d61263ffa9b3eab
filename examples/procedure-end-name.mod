MODULE Counter;

VAR n;

PROCEDURE Increment;
BEGIN
  n := n + 1
END Incremnt;

BEGIN
  n := 0;
  Increment
END Counter;
