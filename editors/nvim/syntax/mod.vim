" Highlighting for the checker's language: keywords in any letter case,
" comments (* ... *) over any number of lines (they do not nest), decimal
" and $ hexadecimal numbers, operators, and the characters the checker
" rejects.
if exists('b:current_syntax')
  finish
endif

syntax case ignore

syntax keyword modStatement BEGIN END IF THEN ELSEIF ELSE WHILE DO WRITE
syntax keyword modStructure MODULE PROCEDURE CONST VAR
syntax match modProcedureName '\%(\<PROCEDURE\_s\+\)\@<=\h\w*'

" 12AB is the number 12 and the name AB; a $ without a digit is an error.
syntax match modNumber '\%(\w\)\@<!\d\+'
syntax match modNumber '\$\x\+'
syntax match modError '\$\%(\x\)\@!'

syntax match modOperator ':=\|<=\|>=\|[-+*/=<>#]'
syntax match modDelimiter '[(),;.]'
" Characters outside the language; a lone ":" is no token either.
syntax match modError '[!"%&''?@[\]^`{|}~]\|[^\x00-\x7f]\|:\%(=\)\@!'

" Last, so that "(*" opens a comment rather than being "(" and "*".
syntax region modComment start='(\*' end='\*)' contains=modTodo,@Spell
syntax keyword modTodo contained TODO FIXME XXX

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
