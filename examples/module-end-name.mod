MODULE Temperature;

VAR celsius, fahrenheit;

BEGIN
  celsius := 20;
  fahrenheit := celsius * 9 / 5 + 32
END Temperatur;
