;;; parser-mod.el --- Programs of the parser's teaching language, checked as you type  -*- lexical-binding: t -*-

;; A major mode for `.mod' files (Go's `go.mod' aside) with the language's
;; comments and keywords, and the setting that makes eglot run
;; `parser --lsp' for it.  Load this file from init.el:
;;
;;   (load "/path/to/parser/editors/emacs/parser-mod.el")
;;   (add-hook 'parser-mod-mode-hook #'eglot-ensure)
;;
;; Set `parser-mod-program' if `parser' is not in `exec-path'.

;;; Code:

(defgroup parser-mod nil
  "Programs of the parser's teaching language."
  :group 'languages)

(defcustom parser-mod-program "parser"
  "The parser program, started as the language server (`parser --lsp')."
  :type 'string)

(defconst parser-mod--keywords
  '("BEGIN" "CONST" "DO" "ELSE" "ELSEIF" "END" "IF" "MODULE" "PROCEDURE"
    "THEN" "VAR" "WHILE" "WRITE"))

(defvar parser-mod-mode-syntax-table
  (let ((table (make-syntax-table)))
    ;; Comments are (* ... *) and do not nest.
    (modify-syntax-entry ?\( "()1" table)
    (modify-syntax-entry ?\) ")(4" table)
    (modify-syntax-entry ?* ". 23" table)
    (modify-syntax-entry ?_ "w" table)
    (modify-syntax-entry ?$ "'" table)
    table))

(defun parser-mod--save-without-byte-order-mark ()
  "Save the file as UTF-8 without a byte order mark.
The checker reads the bytes of the file: a byte order mark before MODULE
is a character it rejects, so a file saved with one fails the check on
the command line although the editor shows it clean."
  (when (eq (coding-system-base buffer-file-coding-system) 'utf-8-with-signature)
    (setq buffer-file-coding-system
          (coding-system-change-text-conversion buffer-file-coding-system 'utf-8))))

;;;###autoload
(define-derived-mode parser-mod-mode prog-mode "MOD"
  "Major mode for programs of the parser's teaching language."
  (setq-local comment-start "(* ")
  (setq-local comment-end " *)")
  (setq-local font-lock-defaults
              `(((,(regexp-opt parser-mod--keywords 'words) . font-lock-keyword-face))
                nil t))
  (parser-mod--save-without-byte-order-mark))

;; Every file named NAME.mod but Go's go.mod, which this mode leaves to the
;; entry (go-mode's) or default that would give it a mode without this one:
;; a NAME that is not "go" has at most one character, two but not "go", or
;; three and more.
;;;###autoload
(add-to-list 'auto-mode-alist
             '("/\\(?:[^/]?\\|[^g/][^/]\\|g[^o/]\\|[^/]\\{3,\\}\\)\\.mod\\'" . parser-mod-mode))

(with-eval-after-load 'eglot
  (add-to-list 'eglot-server-programs
               `(parser-mod-mode . ,(lambda (&optional _interactive)
                                      (list parser-mod-program "--lsp")))))

(provide 'parser-mod)
;;; parser-mod.el ends here
