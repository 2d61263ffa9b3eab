;;; eglot-test.el --- The language server in Emacs with eglot  -*- lexical-binding: t -*-

;; Runs in `emacs --batch' (which loads no init file, but the system's
;; site-start, which makes Debian's elpa-eglot package available, as in a
;; user's Emacs) with editors/emacs/parser-mod.el loaded and
;; PARSER (the built program) and SOURCE_DIR (the project) set. Opens a
;; faulty example as a user does, with eglot managing it: the diagnostic
;; must arrive in flymake with the name at fault and the hint in its text,
;; and xref-find-definitions on a name must land on its declaration; the
;; mode takes every NAME.mod but go.mod, which keeps another entry's mode.

(require 'eglot)
(require 'flymake)
(require 'xref)

(defvar eglot-test--timeout 20 "Seconds to wait for the server.")

(defun eglot-test--fail (format &rest args)
  (princ (concat "emacs eglot test: FAILED: " (apply #'format format args) "\n") #'external-debugging-output)
  (kill-emacs 1))

(defun eglot-test--wait-for (what predicate)
  (let ((deadline (+ (float-time) eglot-test--timeout)))
    (while (not (funcall predicate))
      (when (> (float-time) deadline) (eglot-test--fail "timed out waiting for %s" what))
      (accept-process-output nil 0.05))))

(defun eglot-test--copy-example (name)
  "A copy of the example NAME in a scratch folder, so nothing in the tree is touched."
  (let* ((dir (make-temp-file "parser-eglot" t))
         (path (expand-file-name name dir)))
    (copy-file (expand-file-name (concat "examples/" name) (getenv "SOURCE_DIR")) path)
    path))

(defun eglot-test--check-file-names ()
  "The mode loaded into a list that another package's entry for go.mod is in:
every NAME.mod is the mode's, and go.mod keeps that other entry's mode."
  (let ((case-fold-search nil)
        (auto-mode-alist '(("/go\\.mod\\'" . go-dot-mod-mode) ("\\.mod\\'" . m2-mode))))
    (load (expand-file-name "editors/emacs/parser-mod.el" (getenv "SOURCE_DIR")) nil t)
    (dolist (name '("/p/a.mod" "/p/g.mod" "/p/gx.mod" "/p/xo.mod" "/p/ago.mod" "/p/gox.mod" "/p/go.mod.d/b.mod"))
      (unless (eq (assoc-default name auto-mode-alist #'string-match) 'parser-mod-mode)
        (eglot-test--fail "%s does not open in the mode" name)))
    (let ((mode (assoc-default "/p/go.mod" auto-mode-alist #'string-match)))
      (unless (eq mode 'go-dot-mod-mode)
        (eglot-test--fail "go.mod opens in %s, not in the mode another entry gives it" mode)))))

(defun eglot-test--run ()
  (unless (version<= "28.2" emacs-version)
    (eglot-test--fail "Emacs %s is older than 28.2" emacs-version))
  (setq parser-mod-program (or (getenv "PARSER") (eglot-test--fail "PARSER is not set")))
  (find-file (eglot-test--copy-example "unknown-name.mod"))
  (unless (eq major-mode 'parser-mod-mode) (eglot-test--fail "the mode of a .mod file: %s" major-mode))
  ;; As eglot-ensure would, but at once: a batch Emacs runs no commands, so
  ;; hooks that wait for the next one never run.
  (apply #'eglot (eglot--guess-contact))
  (eglot-test--wait-for "eglot to manage the buffer" #'eglot-managed-p)
  (flymake-start)
  (eglot-test--wait-for "the diagnostic" (lambda () (flymake-diagnostics)))
  (let* ((diagnostics (flymake-diagnostics))
         (d (car diagnostics))
         (text (flymake-diagnostic-text d)))
    (unless (= (length diagnostics) 1) (eglot-test--fail "one diagnostic expected: %S" diagnostics))
    (unless (eq (flymake-diagnostic-type d) 'eglot-error)
      (eglot-test--fail "the diagnostic's type: %S" (flymake-diagnostic-type d)))
    ;; "  WRITE meen" on line 9: the unknown name.
    (save-excursion
      (goto-char (flymake-diagnostic-beg d))
      (unless (and (= (line-number-at-pos) 9) (= (current-column) 8))
        (eglot-test--fail "the diagnostic at line %d column %d" (line-number-at-pos) (current-column))))
    ;; Letter case counts: the name at fault is quoted as the checker
    ;; compares it (upper case), the hint's name as it is declared.
    (let ((case-fold-search nil))
      (unless (string-match-p "Error 4: Unknown Identifier 'MEEN'" text)
        (eglot-test--fail "the name at fault is not in %S" text))
      (unless (string-match-p "\n.*'mean'" text)
        (eglot-test--fail "the hint is not on a line of its own in %S" text))))
  ;; On "a" in "mean := (a + b) / 2" (line 8); declared in "VAR a, b, mean;".
  (goto-char (point-min))
  (forward-line 7)
  (search-forward "(a")
  (backward-char)
  (xref-find-definitions (xref-backend-identifier-at-point (xref-find-backend)))
  (eglot-test--wait-for "the jump to the declaration"
                        (lambda () (and (= (line-number-at-pos) 3) (= (current-column) 4))))
  (eglot-shutdown (eglot-current-server))
  (eglot-test--check-file-names)
  (princ "emacs eglot test: all checks passed\n"))

(condition-case err
    (eglot-test--run)
  (error (eglot-test--fail "%s" (error-message-string err))))
(kill-emacs 0)
