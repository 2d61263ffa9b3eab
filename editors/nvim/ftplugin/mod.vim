" Comments for the checker's language, for gc-style commenting and 'gq'.
if exists('b:did_ftplugin')
  finish
endif
let b:did_ftplugin = 1
setlocal commentstring=(*\ %s\ *) comments=s:(*,m:\ ,e:*)
let b:undo_ftplugin = 'setlocal commentstring< comments<'
