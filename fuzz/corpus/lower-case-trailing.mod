module M; var x; begin x := $ffffffff end m; WRITE
