" Comments for the checker's language, for gc-style commenting and 'gq',
" and files saved as the checker reads them.
if exists('b:did_ftplugin')
  finish
endif
let b:did_ftplugin = 1
setlocal commentstring=(*\ %s\ *) comments=s:(*,m:\ ,e:*)
" Saved without a byte order mark: the checker reads the file's bytes, and
" one before MODULE is a character it rejects.
setlocal nobomb
let b:undo_ftplugin = 'setlocal commentstring< comments< bomb<'
