MODULE Limits;

CONST Max = 100;

VAR v;

BEGIN
  v := 5;
  IF v > Max THEN
    Max := v
  END
END Limits;
