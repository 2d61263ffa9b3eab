" Highlighting for the checker's language: keywords in any letter case,
" comments (* ... *) over any number of lines (they do not nest), decimal
" and $ hexadecimal numbers, operators, and the characters the checker
" rejects.
if exists('b:current_syntax')
  finish
endif

syntax case ignore

let s:keywords = {
      \ 'modStatement': ['BEGIN', 'END', 'IF', 'THEN', 'ELSEIF', 'ELSE', 'WHILE', 'DO', 'WRITE'],
      \ 'modStructure': ['MODULE', 'PROCEDURE', 'CONST', 'VAR'],
      \ }
for [s:group, s:words] in items(s:keywords)
  execute 'syntax keyword' s:group join(s:words)
  " A keyword is a whole word, so Vim finds none right after a number's
  " digits; the checker ends a number at its first character that cannot
  " continue it, so 12END is the number 12 and the keyword END (and 12ENDX
  " is 12 and a name). These follow a number only.
  execute 'syntax match' s:group 'contained' "'\\%(" . join(s:words, '\|') . "\\)\\>'"
endfor
unlet s:keywords s:group s:words
syntax match modProcedureName '\%(\<PROCEDURE\_s\+\)\@<=\h\w*'

" 12AB is the number 12 and the name AB; $FFIF is $FF and the keyword IF,
" but $FFEND is $FFE and the name ND; a $ without a digit is an error.
syntax match modNumber '\%(\w\)\@<!\d\+' nextgroup=modStatement,modStructure
syntax match modNumber '\$\x\+' nextgroup=modStatement,modStructure
syntax match modError '\$\%(\x\)\@!'

syntax match modOperator ':=\|<=\|>=\|[-+*/=<>#]'
syntax match modDelimiter '[(),;.]'
" Characters outside the language; a lone ":" is no token either.
syntax match modError '[!"%&''?@[\]^`{|}~]\|[^\x00-\x7f]\|:\%(=\)\@!'

" Last, so that "(*" opens a comment rather than being "(" and "*".
syntax region modComment start='(\*' end='\*)' contains=modTodo,@Spell
syntax keyword modTodo contained TODO FIXME XXX

" A view that opens inside a long comment must start in it. Comments do not
" nest and there are no strings, so the last "(*" or "*)" above a line says
" whether the line starts inside a comment, however far back it is.
syntax sync match modCommentSync groupthere modComment '(\*'
syntax sync match modCommentSync groupthere NONE '\*)'

highlight default link modStatement Statement
highlight default link modStructure Structure
highlight default link modProcedureName Function
highlight default link modNumber Number
highlight default link modOperator Operator
highlight default link modDelimiter Delimiter
highlight default link modComment Comment
highlight default link modTodo Todo
highlight default link modError Error

let b:current_syntax = 'mod'
