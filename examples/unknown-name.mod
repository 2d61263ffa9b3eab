MODULE Average;

VAR a, b, mean;

BEGIN
  a := 4;
  b := 6;
  mean := (a + b) / 2;
  WRITE meen
END Average;
