-- The language server in a real editor: Neovim, headless, with the files of
-- editors/nvim on its runtimepath. Opens a faulty example, waits for its
-- diagnostic and checks it; mends the fault by an edit and sees the
-- diagnostic go; jumps from a name to its declaration; shows a hover and
-- the outline through the commands a user calls (vim.lsp.buf.hover and
-- document_symbol), the outline's nesting also by a request; lists the
-- references, asks for completion, renames a name (and is refused a
-- keyword) and applies a quick fix, all through vim.lsp.buf; checks the
-- filetype detection and highlighting, also of a view opened in the middle
-- of a file.
--
-- nvim --headless --clean --cmd 'set rtp^=editors/nvim' -c 'luafile editors/nvim/test/lsp_test.lua'
-- with PARSER (the built program) and SOURCE_DIR (the project) set.
local parser = assert(os.getenv('PARSER'), 'PARSER is not set')
local source_dir = assert(os.getenv('SOURCE_DIR'), 'SOURCE_DIR is not set')
local timeout = 10000

local function check(condition, what, ...)
  if not condition then error(string.format(what, ...), 2) end
end

local function wait_for(what, predicate)
  check(vim.wait(timeout, predicate, 20), 'timed out waiting for %s', what)
end

-- A copy of `name` from the examples in a scratch folder, so that nothing
-- in the tree is touched; `as` renames it.
local function scratch_copy(name, as)
  local dir = vim.fn.tempname()
  vim.fn.mkdir(dir, 'p')
  local path = dir .. '/' .. (as or name)
  vim.fn.writefile(vim.fn.readfile(source_dir .. '/examples/' .. name, 'b'), path, 'b')
  return path
end

local function request(method, params)
  local replies, err = vim.lsp.buf_request_sync(0, method, params, timeout)
  check(replies ~= nil, '%s: %s', method, tostring(err))
  for _, reply in pairs(replies) do
    check(reply.error == nil, '%s: %s', method, vim.inspect(reply.error))
    return reply.result
  end
  error(method .. ': no reply')
end

local function test_diagnostics_come_and_go()
  vim.cmd('edit ' .. vim.fn.fnameescape(scratch_copy('unknown-name.mod')))
  check(vim.bo.filetype == 'mod', 'filetype of a .mod file: %q', vim.bo.filetype)
  wait_for('the diagnostic', function() return #vim.diagnostic.get(0) > 0 end)
  local diagnostics = vim.diagnostic.get(0)
  check(#diagnostics == 1, 'one diagnostic expected: %s', vim.inspect(diagnostics))
  local d = diagnostics[1]
  -- "  WRITE meen" on line 9: the unknown name, columns 8 to 12 from 0.
  check(d.lnum == 8 and d.col == 8 and d.end_lnum == 8 and d.end_col == 12,
        'range of the diagnostic: %s', vim.inspect(d))
  check(d.severity == vim.diagnostic.severity.ERROR, 'severity: %s', tostring(d.severity))
  -- The message holds the name at fault and, on a line of its own, the hint.
  check(d.message:match("^Error 4: Unknown Identifier 'MEEN'\n.*'mean'") ~= nil, 'message: %q', d.message)
  check(d.source == 'parser', 'source: %q', tostring(d.source))

  -- Mend the name as a user would, in the buffer; the change goes to the
  -- server incrementally and the diagnostic must go.
  vim.api.nvim_buf_set_text(0, 8, 8, 8, 12, { 'mean' })
  wait_for('the diagnostics to clear', function() return #vim.diagnostic.get(0) == 0 end)
end

-- Two faults in one program: both are underlined at once.
local function test_two_faults_at_once()
  local path = vim.fn.tempname() .. '.mod'
  vim.fn.writefile({ 'MODULE m;', 'VAR a;', 'BEGIN', '  a := b;', '  a := ;', '  a := 1', 'END m;' }, path)
  vim.cmd('edit ' .. vim.fn.fnameescape(path))
  wait_for('two diagnostics', function() return #vim.diagnostic.get(0) == 2 end)
  local diagnostics = vim.diagnostic.get(0)
  table.sort(diagnostics, function(x, y) return x.lnum < y.lnum end)
  check(diagnostics[1].lnum == 3 and diagnostics[1].col == 7 and
        diagnostics[1].message == "Error 4: Unknown Identifier 'B'",
        'the first diagnostic: %s', vim.inspect(diagnostics[1]))
  check(diagnostics[2].lnum == 4 and diagnostics[2].col == 7 and
        diagnostics[2].message == 'Error 1: Parser: Identifier, Integer, ( expected, ; found instead',
        'the second diagnostic: %s', vim.inspect(diagnostics[2]))
  vim.cmd('bwipeout!')
end

local function test_definition_and_hover()
  -- On "mean" in "  WRITE mean"; its declaration is in "VAR a, b, mean;".
  vim.api.nvim_win_set_cursor(0, { 9, 9 })
  vim.lsp.buf.definition()
  wait_for('the jump to the declaration', function()
    local row, col = unpack(vim.api.nvim_win_get_cursor(0))
    return row == 3 and col == 10
  end)
  -- The hover as a user asks for it: a floating window with the text.
  vim.api.nvim_win_set_cursor(0, { 9, 9 })
  local source_win = vim.api.nvim_get_current_win()
  vim.lsp.buf.hover()
  local float = nil
  wait_for('the hover window', function()
    for _, win in ipairs(vim.api.nvim_list_wins()) do
      if vim.api.nvim_win_get_config(win).relative ~= '' then float = win end
    end
    return float ~= nil
  end)
  local lines = vim.api.nvim_buf_get_lines(vim.api.nvim_win_get_buf(float), 0, -1, false)
  check(vim.tbl_contains(lines, 'variable mean'), 'the hover window: %s', vim.inspect(lines))
  vim.api.nvim_win_close(float, true)
  vim.api.nvim_set_current_win(source_win)
end

local function test_outline()
  local symbols = request('textDocument/documentSymbol',
                          { textDocument = vim.lsp.util.make_text_document_params() })
  check(#symbols == 1 and symbols[1].name == 'Average', 'the module: %s', vim.inspect(symbols))
  local names = {}
  for _, child in ipairs(symbols[1].children) do
    table.insert(names, child.name .. ':' .. child.kind)
  end
  check(table.concat(names, ' ') == 'a:13 b:13 mean:13', 'its children: %s', table.concat(names, ' '))
  -- The outline as a user asks for it: a quickfix list, one item a symbol.
  local source_win = vim.api.nvim_get_current_win()
  vim.fn.setqflist({}, 'r')
  vim.lsp.buf.document_symbol()
  wait_for('the outline in the quickfix list', function() return #vim.fn.getqflist() > 0 end)
  local items = {}
  for _, item in ipairs(vim.fn.getqflist()) do
    table.insert(items, item.lnum .. ' ' .. item.text)
  end
  check(table.concat(items, ', ') == '1 [Module] Average, 3 [Variable] a, 3 [Variable] b, 3 [Variable] mean',
        'the outline: %s', table.concat(items, ', '))
  vim.cmd('cclose')
  vim.api.nvim_set_current_win(source_win)
end

-- The references as a user lists them: the quickfix list, one item a place.
local function test_references()
  -- On "a" in "  mean := (a + b) / 2" (line 8).
  vim.api.nvim_win_set_cursor(0, { 8, 11 })
  local source_win = vim.api.nvim_get_current_win()
  vim.fn.setqflist({}, 'r')
  vim.lsp.buf.references()
  wait_for('the references in the quickfix list', function() return #vim.fn.getqflist() > 0 end)
  local places = {}
  for _, item in ipairs(vim.fn.getqflist()) do
    table.insert(places, item.lnum .. ':' .. item.col)
  end
  check(table.concat(places, ' ') == '3:5 6:3 8:12', 'the references: %s', table.concat(places, ' '))
  vim.cmd('cclose')
  vim.api.nvim_set_current_win(source_win)
end

-- Completion as a user asks for it in Insert mode: the items that the
-- popup would show (vim.fn.complete, which draws it, records them here).
local function test_completion()
  -- At the end of "  WRITE mean" on line 9, as after typing it (the cursor
  -- stands past the line's end as in Insert mode): the variables, no
  -- keyword.
  local saved_virtualedit = vim.o.virtualedit
  vim.o.virtualedit = 'onemore'
  vim.api.nvim_win_set_cursor(0, { 9, 12 })
  local saved = vim.fn.complete
  local words = nil
  vim.fn.complete = function(_, matches)
    words = {}
    for _, m in ipairs(matches) do table.insert(words, m.word .. ':' .. (m.kind or '')) end
    table.sort(words)
  end
  vim.lsp.buf.completion()
  local ok = vim.wait(timeout, function() return words ~= nil end, 20)
  vim.fn.complete = saved
  vim.o.virtualedit = saved_virtualedit
  check(ok, 'timed out waiting for the completion items')
  check(table.concat(words, ' ') == 'a:Variable b:Variable mean:Variable', 'the items: %s', table.concat(words, ' '))
end

-- A rename as a user makes it: every place of the name changes; a keyword
-- is refused with an error that the user sees, and nothing changes.
local function test_rename()
  vim.api.nvim_win_set_cursor(0, { 9, 9 })
  vim.lsp.buf.rename('average')
  wait_for('the rename', function() return vim.fn.getline(9) == '  WRITE average' end)
  check(vim.fn.getline(3) == 'VAR a, b, average;' and vim.fn.getline(8) == '  average := (a + b) / 2;',
        'renamed: %s', vim.inspect(vim.api.nvim_buf_get_lines(0, 0, -1, false)))
  local saved = vim.notify
  local shown = nil
  vim.notify = function(message, level) if level == vim.log.levels.ERROR then shown = message end end
  local before = vim.api.nvim_buf_get_lines(0, 0, -1, false)
  vim.lsp.buf.rename('While')
  local ok = vim.wait(timeout, function() return shown ~= nil end, 20)
  vim.notify = saved
  check(ok, 'no error shown for a rename to a keyword')
  check(shown:match("'While' is a keyword") ~= nil, 'the error shown: %q', shown)
  check(vim.deep_equal(vim.api.nvim_buf_get_lines(0, 0, -1, false), before), 'a refused rename changed the text')
end

-- A quick fix as a user applies it: the one action offered is chosen from
-- the menu (vim.ui.select, here choosing as the user would), and the fault
-- is mended.
local function test_code_action()
  local path = vim.fn.tempname() .. '.mod'
  vim.fn.writefile({ 'MODULE m; VAR a;', 'BEGIN', '  a = 1', 'END m;' }, path)
  vim.cmd('edit ' .. vim.fn.fnameescape(path))
  wait_for('the diagnostic', function() return #vim.diagnostic.get(0) > 0 end)
  vim.api.nvim_win_set_cursor(0, { 3, 4 })
  local saved = vim.ui.select
  local titles = nil
  vim.ui.select = function(items, opts, on_choice)
    titles = {}
    -- format_item gives gsub's two results; the title is the first.
    for _, item in ipairs(items) do table.insert(titles, (opts.format_item(item))) end
    on_choice(items[1], 1)
  end
  vim.lsp.buf.code_action()
  local ok = vim.wait(timeout, function() return vim.fn.getline(3) == '  a := 1' end, 20)
  vim.ui.select = saved
  check(ok, 'the quick fix was not applied: %q (offered: %s)', vim.fn.getline(3), vim.inspect(titles))
  check(#titles == 1 and titles[1] == "Replace '=' with ':='", 'the actions offered: %s', vim.inspect(titles))
  wait_for('the diagnostics to clear', function() return #vim.diagnostic.get(0) == 0 end)
end

-- A program that came with a byte order mark is saved without one, as the
-- checker reads it.
local function test_saves_without_a_byte_order_mark()
  local path = vim.fn.tempname() .. '.mod'
  vim.fn.writefile({ '\239\187\191MODULE m;', 'BEGIN END m;' }, path, 'b')
  vim.cmd('edit ' .. vim.fn.fnameescape(path))
  check(not vim.bo.bomb, "'bomb' is set for a .mod file")
  vim.cmd('write')
  local bytes = vim.fn.readfile(path, 'b')[1]
  check(bytes == 'MODULE m;', 'the first line saved: %q', bytes)
  vim.cmd('bwipeout!')
end

-- Where vim.lsp.start exists (Neovim 0.8 and later) the setup uses it, and
-- the calls that 0.8 deprecates are left alone; 0.7 here has none, so a
-- stand-in records the call.
local function test_start_where_it_exists()
  local saved_start, saved_start_client = vim.lsp.start, vim.lsp.start_client
  local called = nil
  vim.lsp.start = function(config, opts)
    called = { config = config, opts = opts }
    return 42
  end
  vim.lsp.start_client = function() error('start_client called although vim.lsp.start exists') end
  local ok, result = pcall(require('parser_mod').attach, 7)
  vim.lsp.start, vim.lsp.start_client = saved_start, saved_start_client
  check(ok, 'attach with vim.lsp.start: %s', tostring(result))
  check(result == 42 and called ~= nil, 'vim.lsp.start was not called')
  check(called.config.name == 'parser' and called.config.cmd[1] == parser and called.config.cmd[2] == '--lsp'
        and called.opts.bufnr == 7, 'vim.lsp.start called with %s', vim.inspect(called))
end

local function syntax_at(row, col)
  return vim.fn.synIDattr(vim.fn.synID(row, col, 1), 'name')
end

local function test_detection_and_highlighting()
  -- No extension: known by its first token, after a comment.
  local path = vim.fn.tempname()
  vim.fn.writefile({ '(* a program', '   in two lines *) module M;', 'CONST c = $ff; VAR x;',
                     'BEGIN x := 12AB END m;',
                     '12END $ffIF $FFEND 12ENDX A12END 7var' }, path)
  vim.cmd('edit ' .. vim.fn.fnameescape(path))
  check(vim.bo.filetype == 'mod', 'filetype by the first token: %q', vim.bo.filetype)
  local cases = {
    { 1, 1, 'modComment', 'the comment' }, { 2, 4, 'modComment', 'its second line' },
    { 2, 20, 'modStructure', 'module in lower case' }, { 3, 11, 'modNumber', '$ff' },
    { 4, 3, 'modStatement', 'BEGIN' }, { 4, 9, 'modOperator', ':=' },
    { 4, 12, 'modNumber', '12 of 12AB' }, { 4, 14, '', 'AB of 12AB' },
    -- A number ends where a character cannot continue it, and a keyword
    -- may start there.
    { 5, 2, 'modNumber', '12 of 12END' }, { 5, 3, 'modStatement', 'END of 12END' },
    { 5, 9, 'modNumber', '$ff of $ffIF' }, { 5, 10, 'modStatement', 'IF of $ffIF' },
    { 5, 16, 'modNumber', '$FFE of $FFEND' }, { 5, 17, '', 'ND of $FFEND' },
    { 5, 22, '', 'ENDX of 12ENDX' }, { 5, 30, '', 'the name A12END' },
    { 5, 35, 'modStructure', 'var of 7var' },
  }
  for _, c in ipairs(cases) do
    local got = syntax_at(c[1], c[2])
    check(got == c[3], '%s at %d:%d: %q, not %q', c[4], c[1], c[2], got, c[3])
  end
  -- Go's go.mod keeps its own filetype.
  local go = vim.fn.tempname() .. '-dir'
  vim.fn.mkdir(go, 'p')
  vim.fn.writefile({ 'module example.com/x' }, go .. '/go.mod')
  vim.cmd('edit ' .. vim.fn.fnameescape(go .. '/go.mod'))
  check(vim.bo.filetype ~= 'mod', 'go.mod is no program of ours')
end

-- A view opened inside a long comment starts in it, and one opened below a
-- comment that has ended does not. Each file is opened afresh at the line
-- checked, so that no line above it has been highlighted yet.
local function test_highlighting_from_the_middle()
  local comment_body = {}
  for _ = 3, 101 do table.insert(comment_body, '   WRITE x; END') end
  local code = {}
  for _ = 3, 101 do table.insert(code, 'WRITE x;') end
  local cases = {
    { 'a comment from line 2 to 102, with "(*" in it',
      { 'MODULE m;', '(* one comment, (* which does not nest', comment_body, '   *) BEGIN' }, 'modComment' },
    { 'a comment that opens after one that closed on line 2',
      { 'MODULE m;', '(* done *) x (*', comment_body, '   *) BEGIN' }, 'modComment' },
    { 'code after a comment that closed on line 2, with "(*" in it',
      { 'MODULE m;', '(* one (* line *)', code, 'END m.' }, 'modStatement' },
    { 'code after the empty comment (**)', { 'MODULE m;', '(**)', code, 'END m.' }, 'modStatement' },
  }
  for _, c in ipairs(cases) do
    local path = vim.fn.tempname() .. '.mod'
    vim.fn.writefile(vim.tbl_flatten(c[2]), path)
    vim.cmd('edit +80 ' .. vim.fn.fnameescape(path))
    local got = syntax_at(80, 4)
    check(got == c[3], '%s: line 80 is %q, not %q', c[1], got, c[3])
    vim.cmd('bwipeout!')
  end
end

local ok, err = pcall(function()
  vim.cmd('filetype plugin on')
  vim.cmd('syntax on')
  require('parser_mod').setup({ cmd = { parser, '--lsp' } })
  test_diagnostics_come_and_go()
  test_definition_and_hover()
  test_outline()
  test_references()
  test_completion()
  test_rename()
  test_code_action()
  test_saves_without_a_byte_order_mark()
  test_two_faults_at_once()
  test_start_where_it_exists()
  test_detection_and_highlighting()
  test_highlighting_from_the_middle()
end)
if ok then
  io.stdout:write('nvim lsp test: all checks passed\n')
  vim.cmd('qa!')
else
  io.stderr:write('nvim lsp test: FAILED: ' .. tostring(err) .. '\n')
  vim.cmd('cquit 1')
end
