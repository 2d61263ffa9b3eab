MODULE Squares;

VAR x, y;

PROCEDURE Square;
BEGIN
  y := x * x
END Square;

BEGIN
  x := 7;
  WRITE Square
END Squares;
