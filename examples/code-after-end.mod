MODULE Sum;

VAR s, k;

BEGIN
  s := 0;
  k := 1;
  WHILE k <= 10 DO
    s := s + k;
    k := k + 1
  END;
  WRITE s
END Sum;

WRITE s
