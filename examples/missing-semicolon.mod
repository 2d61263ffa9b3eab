MODULE Swap;

VAR x, y, t;

BEGIN
  x := 1;
  y := 2;
  t := x
  x := y;
  y := t
END Swap;
