MODULE m;
CONST c = $7FFFFFFF; d = 2147483647;
VAR a, b;
PROCEDURE p;
  VAR x;
  PROCEDURE q; BEGIN x := a END q;
BEGIN q; x := c * (d - 1) / +2; p END p;
BEGIN
  a := -1;
  WHILE a # 0 DO a := a - 1 END;
  IF a >= b THEN WRITE a END ELSEIF a <= b THEN p END ELSE WRITE (b) END
END m;
