MODULE m; BEGIN END m;ÿline one
line two
