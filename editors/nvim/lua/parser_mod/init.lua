-- Starts the checker's language server, `parser --lsp`, for buffers of the
-- filetype mod: one client for all of them, each buffer attached to it.
-- Neovim 0.8 and later start it with vim.lsp.start, which finds the client
-- already running; 0.7, which has no vim.lsp.start, with start_client and
-- buf_attach_client.
--
--   require('parser_mod').setup()                        -- parser in PATH
--   require('parser_mod').setup({ cmd = { '/path/to/parser', '--lsp' } })
local M = {}

M.config = { cmd = { 'parser', '--lsp' } }

-- A refused rename (a clash, a keyword) is an error reply, which Neovim 0.7
-- drops unseen: it is shown, as later versions show it.
local function rename(err, result, ctx, config)
  if err then
    vim.notify('rename: ' .. err.message, vim.log.levels.ERROR)
    return
  end
  return vim.lsp.handlers['textDocument/rename'](err, result, ctx, config)
end

local function client_config()
  return {
    name = 'parser',
    cmd = M.config.cmd,
    root_dir = vim.fn.getcwd(),
    handlers = { ['textDocument/rename'] = rename },
  }
end

-- Neovim 0.7: the client is kept here, and started again if it has stopped.
local client_id = nil

local function attach_07(bufnr)
  if client_id == nil or vim.lsp.client_is_stopped(client_id) then
    client_id = vim.lsp.start_client(client_config())
  end
  if client_id ~= nil then
    vim.lsp.buf_attach_client(bufnr, client_id)
  end
end

function M.attach(bufnr)
  if vim.lsp.start ~= nil then
    -- A client of the same name and root folder is reused.
    return vim.lsp.start(client_config(), { bufnr = bufnr })
  end
  attach_07(bufnr)
  return client_id
end

function M.setup(options)
  M.config = vim.tbl_extend('force', M.config, options or {})
  vim.api.nvim_create_autocmd('FileType', {
    group = vim.api.nvim_create_augroup('parser_mod_lsp', { clear = true }),
    pattern = 'mod',
    callback = function(args) M.attach(args.buf) end,
  })
end

return M
