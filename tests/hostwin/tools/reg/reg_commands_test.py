#!/usr/bin/env python3
"""reg as a user types it: each table is one sequence of commands on a new runtime home, each
command with the exit code, output and error text it must give. The texts and codes are those
of the platform's tool, run under Wine on the same command lines."""
import os
import subprocess
import sys
import tempfile

DONE = "reg: The operation completed successfully\n"
NO_KEY = "reg: Unable to find the specified registry key\n"
NO_VALUE = "reg: Unable to find the specified registry value\n"
DESKTOP = r"HKCU\Control Panel\Desktop"
TEST = r"HKCU\Software\Velmora Test"
SHOWN = r"HKEY_CURRENT_USER\Software\Velmora Test"


def syntax(operation):
    return 'reg: Invalid syntax. Type "REG %s/?" for help.\n' % (operation + " " if operation else "")


# (arguments, answer typed on the input or None, exit code, output, error text)
TABLES = {
    "the password on and off": [
        (["add", DESKTOP, "/v", "ScreenSaveUsePassword", "/t", "REG_DWORD", "/d", "1", "/f"], None, 0, DONE, ""),
        (["query", DESKTOP, "/v", "ScreenSaveUsePassword"], None, 0,
         "\nHKEY_CURRENT_USER\\Control Panel\\Desktop\n    ScreenSaveUsePassword    REG_DWORD    0x1\n\n", ""),
        (["add", DESKTOP, "/v", "ScreenSaveUsePassword", "/t", "REG_DWORD", "/d", "0", "/f"], None, 0, DONE, ""),
        (["query", DESKTOP, "/v", "screensaveusepassword"], None, 0,
         "\nHKEY_CURRENT_USER\\Control Panel\\Desktop\n    ScreenSaveUsePassword    REG_DWORD    0x0\n\n", ""),
        (["delete", DESKTOP, "/v", "ScreenSaveUsePassword", "/f"], None, 0, DONE, ""),
        (["query", DESKTOP, "/v", "ScreenSaveUsePassword"], None, 1, "\n", NO_VALUE),
    ],
    "every type, and a whole key": [
        (["add", TEST, "/v", "Num", "/t", "REG_DWORD", "/d", "0x10", "/f"], None, 0, DONE, ""),
        (["add", TEST, "/v", "Octal", "/t", "reg_dword", "/d", "010", "/f"], None, 0, DONE, ""),
        (["add", TEST, "/v", "Str", "/d", "hello world", "/f"], None, 0, DONE, ""),
        (["add", TEST, "/v", "Bin", "/t", "REG_BINARY", "/d", "0aff10", "/f"], None, 0, DONE, ""),
        (["add", TEST, "/v", "Multi", "/t", "REG_MULTI_SZ", "/d", r"a\0b", "/f"], None, 0, DONE, ""),
        (["add", TEST, "/v", "Comma", "/t", "REG_MULTI_SZ", "/s", ",", "/d", "x,y", "/f"], None, 0, DONE, ""),
        (["add", TEST, "/v", "Q", "/t", "REG_QWORD", "/d", "5", "/f"], None, 0, DONE, ""),
        (["add", TEST, "/v", "Exp", "/t", "REG_EXPAND_SZ", "/d", "%PATH%x", "/f"], None, 0, DONE, ""),
        (["add", TEST, "/ve", "/d", "dflt", "/f"], None, 0, DONE, ""),
        (["add", TEST + r"\Sub", "/f"], None, 0, DONE, ""),
        (["query", TEST], None, 0,
         "\n" + SHOWN + "\n"
         "    Num    REG_DWORD    0x10\n"
         "    Octal    REG_DWORD    0x8\n"
         "    Str    REG_SZ    hello world\n"
         "    Bin    REG_BINARY    0AFF10\n"
         "    Multi    REG_MULTI_SZ    a\\0b\n"
         "    Comma    REG_MULTI_SZ    x\\0y\n"
         "    Q    REG_QWORD    0x5\n"
         "    Exp    REG_EXPAND_SZ    %PATH%x\n"
         "    (Default)    REG_SZ    dflt\n"
         "\n" + SHOWN + "\\Sub\n", ""),
        (["query", TEST + r"\Sub", "/ve"], None, 0,
         "\n" + SHOWN + "\\Sub\n    (Default)    REG_SZ    \n\n", ""),
        (["query", TEST, "/s"], None, 0, None, ""),  # output not compared: the tree is
        (["delete", TEST, "/va", "/f"], None, 0, DONE, ""),
        (["query", TEST], None, 0, "\n" + SHOWN + "\n\n" + SHOWN + "\\Sub\n", ""),
        (["delete", TEST, "/f"], None, 0, DONE, ""),
        (["query", TEST + r"\Sub"], None, 1, "", NO_KEY),
        (["delete", TEST, "/f"], None, 1, "", NO_KEY),
    ],
    "asked before a change": [
        (["add", TEST, "/v", "Num", "/t", "REG_DWORD", "/d", "1", "/f"], None, 0, DONE, ""),
        (["add", TEST, "/v", "Num", "/t", "REG_DWORD", "/d", "2"], "n\n", 0,
         "The registry value 'Num' already exists. Do you want to overwrite it? (Yes|No)"
         "reg: The registry operation was cancelled\n", ""),
        # The end of the input is a no, never an endless question.
        (["add", TEST, "/v", "Num", "/t", "REG_DWORD", "/d", "2"], "", 0,
         "The registry value 'Num' already exists. Do you want to overwrite it? (Yes|No)"
         "reg: The registry operation was cancelled\n", ""),
        (["add", TEST, "/v", "Num", "/t", "REG_DWORD", "/d", "3"], "maybe\nyes\n", 0,
         "The registry value 'Num' already exists. Do you want to overwrite it? (Yes|No)" * 2 + DONE, ""),
        (["query", TEST, "/v", "Num"], None, 0, "\n" + SHOWN + "\n    Num    REG_DWORD    0x3\n\n", ""),
        (["delete", TEST, "/v", "Num"], "N\n", 0,
         "Are you sure you want to delete the registry value 'Num'? (Yes|No)"
         "reg: The registry operation was cancelled\n", ""),
        (["delete", TEST], "y\n", 0,
         "Are you sure you want to delete the registry key '" + SHOWN + "'? (Yes|No)" + DONE, ""),
        (["query", TEST], None, 1, "", NO_KEY),
    ],
    "refusals": [
        ([], None, 1, "", syntax("")),
        (["frob"], None, 1, "", 'reg: Invalid option [frob]. Type "REG /?" for help.\n'),
        (["add"], None, 1, "", syntax("ADD")),
        (["add", TEST, "/v"], None, 1, "", syntax("ADD")),
        (["add", TEST, "/v", "Num", "/ve", "/f"], None, 1, "", syntax("ADD")),
        (["add", TEST, "/v", "Num", "/d", "1", "/f", "/f"], None, 1, "", syntax("ADD")),
        (["add", TEST, "/v", "Num", "/d", "1", "/x"], None, 1, "",
         'reg: Invalid option [/x]. Type "REG ADD /?" for help.\n'),
        (["query", TEST, "/va"], None, 1, "", 'reg: Invalid option [/va]. Type "REG QUERY /?" for help.\n'),
        (["add", TEST, "/v", "Num", "/t", "REG_DWORD", "/d", "abc", "/f"], None, 1, "",
         "reg: The option [/d] must be followed by a valid numeric value\n"),
        (["add", TEST, "/v", "Num", "/t", "REG_DWORD", "/d", "4294967296", "/f"], None, 1, "",
         "reg: The option [/d] must be followed by a valid numeric value\n"),
        (["add", TEST, "/v", "Num", "/t", "REG_DWORD", "/d", "-1", "/f"], None, 1, "",
         "reg: The option [/d] must be followed by a valid numeric value\n"),
        (["add", TEST, "/v", "Bin", "/t", "REG_BINARY", "/d", "0g", "/f"], None, 1, "",
         "reg: The option [/d] must be followed by a valid hexadecimal value\n"),
        (["add", TEST, "/v", "Num", "/t", "REG_FOO", "/d", "1", "/f"], None, 1, "",
         "reg: Unsupported registry data type [REG_FOO]\n"),
        (["add", r"HKXX\Software", "/v", "Num", "/d", "1", "/f"], None, 1, "", "reg: Invalid system key\n"),
        (["add", "HKCU\\a\\\\b", "/v", "Num", "/d", "1", "/f"], None, 1, "", "reg: Invalid key name\n"),
        (["delete", "HKCU", "/f"], None, 1, "", "reg: Invalid system key\n"),
        (["query", TEST], None, 1, "", NO_KEY),
        (["add", "/?"], None, 0, None, ""),
    ],
}


def main():
    reg = sys.argv[1]
    failures = 0
    for title, table in TABLES.items():
        with tempfile.TemporaryDirectory() as home:
            env = {k: v for k, v in os.environ.items() if not k.startswith("HOSTWIN_")}
            env["HOSTWIN_HOME"] = home
            for arguments, answer, code, out, err in table:
                run = subprocess.run([reg] + arguments, input=answer if answer is not None else "",
                                     capture_output=True, text=True, env=env, timeout=30)
                got = (run.returncode, run.stdout if out is not None else None, run.stderr)
                want = (code, out, err)
                if got != want:
                    failures += 1
                    print("FAIL [%s] reg %s\n  want %r\n  got  %r" % (title, arguments, want, got))
    print("%d failure(s)" % failures)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
