" The checker's language: files ending in .mod (but Go's go.mod), and any
" file not otherwise known whose first token, after blank lines and
" comments, is MODULE.
function! s:FirstTokenIsModule() abort
  let text = join(getline(1, 200), "\n")
  " Comments do not nest: the first *) after a (* ends one.
  let text = substitute(text, '(\*\_.\{-}\*)', ' ', 'g')
  return text =~? '^\_s*MODULE\>'
endfunction

augroup parser_mod_ftdetect
  autocmd!
  autocmd BufRead,BufNewFile *.mod if expand('<afile>:t') !=# 'go.mod' | set filetype=mod | endif
  autocmd BufRead,BufNewFile * if &filetype ==# '' && s:FirstTokenIsModule() | setfiletype mod | endif
augroup END
