MODULE Hello;

BEGIN
  WRITE "Hello"
END Hello;
