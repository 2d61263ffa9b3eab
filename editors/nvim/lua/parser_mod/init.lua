-- Starts the checker's language server, `parser --lsp`, for buffers of the
-- filetype mod: one client for all of them, each buffer attached to it.
-- Neovim 0.7 and later (vim.lsp.start_client and buf_attach_client; 0.7 has
-- no vim.lsp.start).
--
--   require('parser_mod').setup()                        -- parser in PATH
--   require('parser_mod').setup({ cmd = { '/path/to/parser', '--lsp' } })
local M = {}

M.config = { cmd = { 'parser', '--lsp' } }

local client_id = nil

function M.attach(bufnr)
  if client_id == nil or vim.lsp.client_is_stopped(client_id) then
    client_id = vim.lsp.start_client({
      name = 'parser',
      cmd = M.config.cmd,
      root_dir = vim.fn.getcwd(),
    })
  end
  if client_id ~= nil then
    vim.lsp.buf_attach_client(bufnr, client_id)
  end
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
