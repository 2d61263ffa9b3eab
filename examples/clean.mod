(* Shapes: adds up the areas of a row of rectangles and squares.
   Run it through the checker with: parser examples/clean.mod *)
MODULE Shapes;

CONST
  Limit = 10;
  Mask = $FF;      (* hexadecimal for 255 *)

VAR
  total, side, width, height;
  count;

PROCEDURE Area;
  VAR a;

  PROCEDURE Square;
  BEGIN
    a := side * side
  END Square;

BEGIN
  IF width = height THEN
    side := width;
    Square
  END
  ELSEIF width > height THEN
    a := width * height
  END
  ELSE
    a := (height - width) * width + width * width
  END;
  total := total + a
END Area;

BEGIN
  total := 0;
  count := -1;
  side := +3;
  WHILE count < Limit DO
    count := count + 1;
    width := count / 2;
    height := (count + 1) / 2;
    Area
  END;
  IF total >= Mask THEN
    WRITE total - Mask
  END
  ELSEIF total <= 0 THEN
    WRITE -(total)
  END;
  IF count # Limit THEN
    BEGIN
      WRITE count;
    END
  END
END Shapes;
