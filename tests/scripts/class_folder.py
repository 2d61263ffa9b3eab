#!/usr/bin/env python3
"""The command line over a class's folder, as a teacher runs it: clean and
faulty programs, a byte order mark, CR LF line ends, an empty file, a binary
file, a directory, a missing file and names with blanks and odd bytes. Each
form's output is compared file by file; the GitHub lines are read back as a
runner reads them, and the JUnit report with Python's XML reader. Then the
lists and the count, the exit statuses, the checker started alone at a
terminal, and a run whose reader goes away."""

import json
import os
import pty
import re
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ET

PARSER = os.environ["PARSER"]

FAULTY = b"MODULE m;\nBEGIN\n  x := 1\nEND m;\n"
E4 = b"3:3: error: Error 4: Unknown Identifier 'X'"
DIR, MISSING, LOCKED = "dir", "missing", "locked"

# A name with what XML cannot hold as it is: markup characters, a control
# byte, a byte that is no UTF-8, U+FFFE, a UTF-16 surrogate, and a letter
# that is well-formed UTF-8.
ODD = b'a&b<"c">\x01\xff\xef\xbf\xbe\xed\xa0\x80 \xc3\xa9.mod'


class File:
    """One entry of the folder: its name, its bytes (or DIR, MISSING), how it
    ends (clean, error, failed), and its lines in the GNU form after
    "subs/NAME:" (the name as a GNU line shows it). `shown`, `github_name`
    and `xml_name` give the name where those forms write it otherwise (the
    GitHub form's is the GNU line's, %-encoded where needed)."""

    def __init__(self, name, content, end, gnu, shown=None, github_name=None, xml_name=None):
        self.name, self.content, self.end, self.gnu = name, content, end, gnu
        self.path = b"subs/" + name
        self.shown = b"subs/" + (shown or name)
        self.github_name = b"subs/" + (github_name or shown or name)
        self.xml_name = "subs/" + (xml_name or name.decode())


FOLDER = [
    File(b"clean.mod", b"MODULE m; BEGIN END m;\n", "clean", []),
    File(b"warn.mod", b"MODULE m; BEGIN END n;\n", "clean", [
        b"1:21: warning: Module ID <> End ID",
        b"1:21: note: the module is named 'm' on line 1, and its END repeats that name: "
        b"END m;"]),
    File(b"faulty.mod", FAULTY, "error", [E4]),
    File(b"bom.mod", b"\xef\xbb\xbfMODULE m; BEGIN END m;\n", "error", [
        b"1:1: error: Error 0: Scanner: Unexpected Char Found in Stream: \\xEF",
        b"1:1: note: the file starts with a byte order mark (U+FEFF), an invisible "
        b"character; save the file as UTF-8 without a byte order mark"]),
    File(b"crlf.mod", b"MODULE m;\r\nVAR a;\r\nBEGIN\r\n  WHILE a < 9 DO\r\n    a := a + 1\r\n"
         b"    WRITE a\r\n  END\r\nEND m;\r\n", "error", [
             b"6:5: error: Error 1: Parser: END expected, WRITE found instead",
             b"5:15: note: a ';' is probably missing at the end of line 5"]),
    File(b"empty.mod", b"", "error", [
        b"1:1: error: Error 1: Parser: MODULE expected, !none! found instead",
        b"1:1: note: the file ends here without a program; a program starts with MODULE, its "
        b"name and a ';'"]),
    File(b"binary.bin", b"\x7fELF\x02\x01\x01\x00", "error", [
        b"1:1: error: Error 0: Scanner: Unexpected Char Found in Stream: \\x7F",
        b"1:1: note: this is the byte 0x7F, a control character"]),
    File(b"with space.mod", b"MODULE m; BEGIN \xc3 END m;\n", "error", [
        b"1:17: error: Error 0: Scanner: Unexpected Char Found in Stream: \\xC3",
        b"1:17: note: this is the byte 0xC3, which starts no UTF-8 character"]),
    File(b"50%, part: two.mod", FAULTY, "error", [E4],
         github_name=b"50%25%2C part%3A two.mod"),
    File(ODD, FAULTY, "error", [E4],
         shown=b'a&b<"c">\\x01\xff\xef\xbf\xbe\xed\xa0\x80 \xc3\xa9.mod',
         xml_name='a&b<"c">\\x01\\xFF\\xEF\\xBF\\xBE\\xED\\xA0\\x80 \u00e9.mod'),
    File(b"big.mod", b"MODULE m;\nCONST c = 2147483648; BEGIN END m;\n", "error", [
        b"2:11: error: '2147483648' is not a valid integer",
        b"2:11: note: a number may be at most 2147483647"]),
    File(b"dir", DIR, "failed", [b" error: Is a directory"]),
    File(b"missing.mod", MISSING, "failed", [b" error: No such file"]),
    File(b"locked.mod", LOCKED, "failed", [b" error: Permission denied"]),
]


def unprivileged():
    """The command that runs the checker as a user whom a file's permission
    bits bind: the checker itself when this is not root; as root, which may
    read any file, the checker as nobody through setpriv; None without it."""
    if os.geteuid() != 0:
        return []
    for tool in ("/usr/bin/setpriv", "/bin/setpriv"):
        if os.access(tool, os.X_OK):
            return [tool, "--reuid=65534", "--regid=65534", "--clear-groups"]
    return None


AS_USER = unprivileged()
if AS_USER is None:
    # The unreadable file would be read as root: it is left out of the
    # folder, and test_unreadable_file says so.
    FOLDER = [f for f in FOLDER if f.content != LOCKED]

def count(end):
    return sum(f.end == end for f in FOLDER)


SUMMARY = b"%d files: %d clean, %d with errors, %d could not be checked\n" % (
    len(FOLDER), count("clean"), count("error"), count("failed"))


def gnu_lines(f):
    return [f.shown + b":" + line for line in f.gnu]


def gnu_text(files):
    return b"".join(line + b"\n" for f in files for line in gnu_lines(f))


def run(args, cwd, stdin=subprocess.DEVNULL):
    return subprocess.run([*(AS_USER or []), PARSER, *args], cwd=cwd, stdin=stdin,
                          capture_output=True, timeout=60)


class Folder(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.dir = cls.tmp.name.encode()
        os.chmod(cls.dir, 0o755)  # for the checker run as another user
        os.mkdir(os.path.join(cls.dir, b"subs"))
        for f in FOLDER:
            path = os.path.join(cls.dir, f.path)
            if f.content == DIR:
                os.mkdir(path)
            elif f.content == LOCKED:
                with open(path, "wb") as out:
                    out.write(b"MODULE m; BEGIN END m;\n")
                os.chmod(path, 0)
            elif f.content != MISSING:
                with open(path, "wb") as out:
                    out.write(f.content)
        cls.paths = [f.path for f in FOLDER]

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def parser(self, *args, files=None):
        return run([*args, *(self.paths if files is None else files)], self.dir)

    def test_unreadable_file(self):
        if AS_USER is None:
            self.skipTest("running as root, which reads a file without read permission, "
                          "and setpriv is missing to run the checker as another user")
        r = self.parser("--format=gnu", files=[b"subs/locked.mod"])
        self.assertEqual((r.stdout, r.returncode),
                         (b"subs/locked.mod: error: Permission denied\n", 2))

    def test_gnu_form(self):
        r = self.parser("--format=gnu")
        self.assertEqual(r.stdout.split(b"\n"), gnu_text(FOLDER).split(b"\n"))
        self.assertEqual(r.stderr, b"")
        self.assertEqual(r.returncode, 2)

    def test_github_form(self):
        r = self.parser("--format=github")
        self.assertEqual(r.returncode, 2)
        lines = r.stdout.split(b"\n")
        self.assertEqual(lines.pop(), b"")
        # One command per finding (the GNU lines but the notes), in order.
        findings = [(f, line) for f in FOLDER for line in f.gnu if b": note: " not in line]
        self.assertEqual(len(lines), len(findings))
        for line, (f, gnu) in zip(lines, findings):
            with self.subTest(file=f.name):
                command, props, message = read_github(line)
                self.assertIn(b"file=" + f.github_name + b",", line)
                self.assertEqual(props["file"], f.shown)
                severity, text = gnu_severity_and_message(gnu)
                self.assertEqual(command, severity)
                self.assertEqual(message.split(b"\n")[0], text)
                notes = [n.split(b": note: ", 1)[1] for n in f.gnu if b": note: " in n]
                self.assertEqual([m.split(b"note: ", 1)[1] for m in message.split(b"\n")[1:]],
                                 notes)
                place = re.match(rb"(\d+):(\d+):", gnu)
                if place:
                    self.assertEqual((props["line"], props["col"]),
                                     (place.group(1), place.group(2)))
                else:
                    self.assertNotIn(b"line", props)
        # The place of a token: columns within its line, the end column the
        # last one marked.
        self.assertIn(b"::error file=subs/faulty.mod,line=3,col=3,endLine=3,endColumn=3,"
                      b"title=parser E4::Error 4: Unknown Identifier 'X'\n", r.stdout)
        # A note at its finding, and one that points elsewhere.
        self.assertIn(b"::warning file=subs/warn.mod,line=1,col=21,endLine=1,endColumn=21,"
                      b"title=parser W1::Module ID <> End ID%0Anote: ", r.stdout)
        self.assertIn(b"::error file=subs/crlf.mod,line=6,col=5,endLine=6,endColumn=9,"
                      b"title=parser E1::Error 1: Parser: END expected, WRITE found instead"
                      b"%0A5:15: note: ", r.stdout)
        self.assertIn(b"::error file=subs/missing.mod,title=parser F1::No such file\n",
                      r.stdout)

    def test_junit_form(self):
        r = self.parser("--format=junit")
        self.assertEqual(r.returncode, 2)
        root = ET.fromstring(r.stdout)
        self.assertEqual(root.tag, "testsuites")
        suites = list(root)
        self.assertEqual([s.tag for s in suites], ["testsuite"])
        counts = {"tests": str(len(FOLDER)), "failures": str(count("error")),
                  "errors": str(count("failed"))}
        for element in (root, suites[0]):
            self.assertEqual({k: element.get(k) for k in counts}, counts)
        cases = list(suites[0])
        self.assertEqual([c.get("name") for c in cases], [f.xml_name for f in FOLDER])
        for case, f in zip(cases, FOLDER):
            with self.subTest(file=f.name):
                self.assertEqual(case.tag, "testcase")
                self.assertEqual(case.get("classname"), "parser")
                self.assertEqual(case.get("file"), f.xml_name)
                children = list(case)
                want = {"clean": "system-out" if f.gnu else None, "error": "failure",
                        "failed": "error"}[f.end]
                self.assertEqual([c.tag for c in children], [want] if want else [])
                if not want:
                    continue
                body = children[0]
                lines = [line.replace(f.shown, f.xml_name.encode(), 1) for line in gnu_lines(f)]
                self.assertEqual(body.text.encode(), b"".join(l + b"\n" for l in lines))
                if want != "system-out":
                    severity, text = gnu_severity_and_message(f.gnu[-1 if f.end == "failed" else 0])
                    self.assertEqual(body.get("message").encode(), text)
                    self.assertRegex(body.get("type"), "^[EFL][0-9]$")

    def test_junit_of_clean_files(self):
        r = self.parser("--format=junit", files=[b"subs/clean.mod"])
        self.assertEqual(r.returncode, 0)
        self.assertEqual(r.stdout, b'<?xml version="1.0" encoding="UTF-8"?>\n'
                         b'<testsuites name="parser" tests="1" failures="0" errors="0">\n'
                         b'  <testsuite name="parser" tests="1" failures="0" errors="0" '
                         b'skipped="0">\n'
                         b'    <testcase classname="parser" name="subs/clean.mod" '
                         b'file="subs/clean.mod" />\n'
                         b'  </testsuite>\n</testsuites>\n')

    def test_lists_and_count(self):
        names = {end: b"".join(f.shown + b"\n" for f in FOLDER if f.end == end)
                 for end in ("clean", "error")}
        failed = gnu_text(f for f in FOLDER if f.end == "failed")
        cases = [
            (["--list-clean"], names["clean"], failed),
            (["--list-errors"], names["error"], failed),
            (["--list-errors", "--list-clean"],
             b"".join(f.shown + b"\n" for f in FOLDER if f.end != "failed"), failed),
            (["--summary"], gnu_text(FOLDER), SUMMARY),
            (["--list-clean", "--summary"], names["clean"], failed + SUMMARY),
            (["--format=github", "--summary"], self.parser("--format=github").stdout, SUMMARY),
            # With a form, a list writes only its files in that form.
            (["--format=gnu", "--list-clean"], gnu_text(f for f in FOLDER if f.end == "clean"),
             failed),
            (["--format=json", "--list-errors", "--summary"], None, failed + SUMMARY),
        ]
        for args, out, err in cases:
            with self.subTest(args=args):
                r = self.parser(*args)
                if out is not None:
                    self.assertEqual(r.stdout, out)
                self.assertEqual(r.stderr, err)
                self.assertEqual(r.returncode, 2)
        r = self.parser("--format=json", "--list-errors")
        self.assertEqual([json.loads(line)["outcome"] for line in r.stdout.splitlines()],
                         ["diagnostic"] * count("error"))

    def test_one_file_counts_and_statuses(self):
        cases = [
            ([b"subs/clean.mod"], 0, b"1 file: 1 clean, 0 with errors, 0 could not be checked\n"),
            ([b"subs/clean.mod", b"subs/warn.mod"], 0,
             b"2 files: 2 clean, 0 with errors, 0 could not be checked\n"),
            ([b"subs/faulty.mod", b"subs/clean.mod"], 1,
             b"2 files: 1 clean, 1 with errors, 0 could not be checked\n"),
            ([b"subs/missing.mod", b"subs/faulty.mod"], 2,
             b"2 files: 0 clean, 1 with errors, 1 could not be checked\n"),
        ]
        forms = [[], ["--format=gnu"], ["--format=json"], ["--format=github"],
                 ["--format=junit"], ["--list-clean"], ["--list-errors"]]
        for files, status, summary in cases:
            for form in forms:
                with self.subTest(files=files, form=form):
                    r = self.parser("--summary", *form, files=files)
                    self.assertEqual(r.returncode, status)
                    self.assertTrue(r.stderr.endswith(summary), r.stderr)
        # One file without a form but with the count is written in the GNU
        # form, not the console's.
        r = self.parser("--summary", files=[b"subs/faulty.mod"])
        self.assertEqual(r.stdout, b"subs/faulty.mod:" + E4 + b"\n")

    def test_console_form_has_no_list_or_count(self):
        for option in ("--summary", "--list-clean", "--list-errors"):
            with self.subTest(option=option):
                r = self.parser("--format=console", option, files=[b"subs/clean.mod"])
                self.assertEqual(r.stdout, b"")
                self.assertEqual(r.stderr, b"parser: '--format=console' has no list or count: "
                                 b"use another form (see 'parser --help')\n")
                self.assertEqual(r.returncode, 2)


def read_github(line):
    """Splits a workflow command as the runner does: "::NAME PROPS::MESSAGE",
    the properties split at "," and "=", then %-decoded."""
    m = re.fullmatch(rb"::(error|warning) ([^:]*)::(.*)", line)
    assert m, line
    decode = lambda s: re.sub(rb"%([0-9A-F]{2})", lambda h: bytes([int(h.group(1), 16)]), s)
    props = dict(p.split(b"=", 1) for p in m.group(2).split(b","))
    return (m.group(1), {k.decode(): decode(v) for k, v in props.items()},
            decode(m.group(3)))


def gnu_severity_and_message(line):
    m = re.search(rb" (error|warning): (.*)$", line)
    return m.group(1), m.group(2)


class Terminal(unittest.TestCase):
    """Started alone at a terminal, the checker would wait for a program
    typed into it: it says how it is used instead."""

    def run_at_terminal(self, args):
        master, slave = pty.openpty()
        typed = b"MODULE m; BEGIN END m;\n"
        try:
            os.write(master, typed)  # typed ahead
            r = subprocess.run([PARSER, *args], stdin=slave, capture_output=True, timeout=20)
            os.set_blocking(slave, False)
            self.assertEqual(os.read(slave, 100), typed, "the checker read the terminal")
        finally:
            os.close(slave)
            os.close(master)
        return r

    def test_alone_at_a_terminal(self):
        usage = (b"Usage: parser [OPTION]... [FILE]... (standard input is a terminal; "
                 b"see 'parser --help')\n")
        for args in ([], ["--format=gnu"], ["--summary"]):
            with self.subTest(args=args):
                r = self.run_at_terminal(args)
                self.assertEqual((r.stdout, r.stderr, r.returncode), (b"", usage, 2))


class ReaderGone(unittest.TestCase):
    """When standard output's reader goes away, the run stops there with
    status 2. The last file is a pipe that nobody writes: a run that went on
    would wait at it until the deadline."""

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        d = self.tmp.name
        for name, text in (("f", FAULTY), ("c", b"MODULE m; BEGIN END m;\n")):
            with open(os.path.join(d, name), "wb") as out:
                out.write(text)
        os.mkfifo(os.path.join(d, "never"))

    def tearDown(self):
        self.tmp.cleanup()

    def start(self, name, stdout):
        return subprocess.Popen([PARSER, "--format=gnu", *[name] * 100000, "never"],
                                cwd=self.tmp.name, stdout=stdout, stderr=subprocess.DEVNULL)

    def status(self, p):
        try:
            return p.wait(timeout=20)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()
            return "still running at the deadline"

    def test_reader_reads_one_line_and_goes(self):
        p = self.start("f", subprocess.PIPE)
        self.assertEqual(p.stdout.readline(), b"f:" + E4 + b"\n")
        p.stdout.close()
        self.assertEqual(self.status(p), 2)

    def test_reader_gone_before_any_output(self):
        read, write = os.pipe()
        os.close(read)
        p = self.start("c", write)
        os.close(write)
        self.assertEqual(self.status(p), 2)


if __name__ == "__main__":
    unittest.main(verbosity=2)
