#!/usr/bin/env python3
"""Keeps the technician's guide's facts true to the programs.

Usage: test_guide_facts.py SOURCE_DIR NORVANE_CLI

For docs/guide/<lang>.md (pl, en):
- every `norvane-cli COMMAND --option` the guide shows (code blocks and
  inline code) names a command norvane-cli has and an option that command's
  --help (or the tool's own --help, for the options every command takes)
  lists;
- the settings table names every key of core/Settings.h with its default,
  and no key the program does not read;
- the Polish guide's pictures come from docs/screenshots/ (the Windows
  build's from docs/screenshots/windows/), the English guide's from
  docs/screenshots/en/ (docs/screenshots/windows/en/).
"""

import os
import re
import shlex
import subprocess
import sys

LANGUAGES = ("pl", "en")


def run_help(cli, *arguments):
    environment = dict(os.environ, LANGUAGE="en", LC_ALL="C")
    done = subprocess.run([cli, *arguments, "--help"], capture_output=True, text=True, env=environment,
                          timeout=60)
    return done.returncode, done.stdout + done.stderr


def commands_of(usage):
    """The command names the tool's --help lists under Commands."""
    found = set()
    in_commands = False
    for line in usage.splitlines():
        if line.startswith("Commands:"):
            in_commands = True
            continue
        if in_commands:
            if not line.strip():
                break
            word = re.match(r"\s{2}([a-z]+)\b", line)
            if word:
                found.add(word.group(1))
    return found


def options_of(text):
    return set(re.findall(r"(?<![\w-])(--[a-z][a-z-]*)", text))


def cli_lines(markdown):
    """(line number, words after norvane-cli) of every invocation shown."""
    shown = []
    in_code = False
    for number, line in enumerate(markdown.split("\n"), 1):
        if line.lstrip().startswith("```"):
            in_code = not in_code
            continue
        pieces = [line] if in_code else re.findall(r"`([^`]*)`", line)
        for piece in pieces:
            found = re.search(r"norvane-cli(?:\.exe)?\"?\s+(.*)$", piece)
            if not found:
                continue
            rest = found.group(1)
            if in_code:
                rest = re.sub(r"\s#.*$", "", rest)  # a comment
            try:
                words = shlex.split(rest)
            except ValueError:
                words = rest.split()
            shown.append((number, words))
    return shown


def check_cli(markdown, where, cli, failures):
    code, usage = run_help(cli)
    if code != 0:
        failures.append(f"norvane-cli --help failed ({code}): {usage}")
        return 0
    commands = commands_of(usage)
    everywhere = options_of(usage.split("Options:", 1)[-1])
    helps = {}
    checked = 0
    for number, words in cli_lines(markdown):
        command = None
        skip = False
        for word in words:
            if skip:
                skip = False
                continue
            if word in ("--settings", "--interface"):
                skip = True  # its value follows
                continue
            if not word.startswith("-"):
                command = word
                break
        if command is None or command.isupper():
            continue  # the tool alone (--help), or a placeholder such as COMMAND
        checked += 1
        if command not in commands:
            failures.append(f"{where}:{number}: norvane-cli has no command {command!r}")
            continue
        if command not in helps:
            code, text = run_help(cli, command)
            helps[command] = options_of(text) if code == 0 else set()
        for option in (w.split("=", 1)[0] for w in words if w.startswith("--")):
            checked += 1
            if option not in helps[command] and option not in everywhere:
                failures.append(f"{where}:{number}: norvane-cli {command} --help does not list {option}")
    return checked


def settings_defaults(source_dir):
    """{(section, key): default as the guide writes it} from core/Settings.h."""
    with open(os.path.join(source_dir, "core", "Settings.h"), encoding="utf-8") as f:
        text = f.read()
    defaults = {}
    section = None
    for line in text.splitlines():
        heading = re.match(r"\s*// \[(\w+)\]", line)
        if heading:
            section = heading.group(1)
            continue
        member = re.match(r"\s*(\w[\w:]*)\s+\w+(?:\s*=\s*(.*?))?;\s*// (\w+)", line)
        if not member or section is None:
            continue
        kind, value, key = member.group(1), member.group(2), member.group(3)
        if value is None:
            value = ""
        literal = re.fullmatch(r'QStringLiteral\("(.*)"\)', value or "")
        if literal:
            value = literal.group(1)
        elif kind == "bool":
            value = "1" if value == "true" else "0"
        defaults[(section, key)] = value
    return defaults


def settings_rows(markdown):
    """{(section, key): default} of the guide's settings table; a default in
    parentheses is a description (the exchange's password, empty) and stands
    for any value."""
    rows = {}
    for line in markdown.splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) < 4 or cells[0] not in ("Net", "Ftp", "Tools"):
            continue
        keys = [k.strip() for k in cells[1].split(",")]
        values = re.findall(r"\([^)]*\)|[^,]+", cells[2])
        values = [v.strip() for v in values if v.strip()]
        for key, value in zip(keys, values + [None] * (len(keys) - len(values))):
            rows[(cells[0], key)] = value
    return rows


def check_settings(markdown, where, defaults, failures):
    rows = settings_rows(markdown)
    for setting, default in defaults.items():
        if setting not in rows:
            failures.append(f"{where}: the settings table lacks [{setting[0]}] {setting[1]}")
            continue
        shown = rows[setting]
        if shown is None or (shown.startswith("(") and shown.endswith(")")):
            if default and setting[1] != "Password":
                failures.append(f"{where}: [{setting[0]}] {setting[1]} defaults to {default!r}, not {shown!r}")
            continue
        if shown != default:
            failures.append(f"{where}: [{setting[0]}] {setting[1]} defaults to {default!r}, the guide says {shown!r}")
    for setting in rows:
        if setting not in defaults:
            failures.append(f"{where}: the program reads no [{setting[0]}] {setting[1]}")
    return len(defaults) + len(rows)


def check_pictures(markdown, where, language, failures):
    # The window's pictures, and the Windows build's beside them in windows/.
    folders = (["../screenshots/en/", "../screenshots/windows/en/"] if language == "en"
               else ["../screenshots/", "../screenshots/windows/"])
    checked = 0
    for number, line in enumerate(markdown.split("\n"), 1):
        for found in re.finditer(r"!\[[^\]]*\]\(([^)\s]+)", line):
            checked += 1
            picture = found.group(1)
            if not any(picture.startswith(f) and "/" not in picture[len(f):] for f in folders):
                failures.append(f"{where}:{number}: a {language} picture comes from {' or '.join(folders)}: {picture}")
    return checked


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    source_dir, cli = argv[1], argv[2]
    defaults = settings_defaults(source_dir)
    failures = []
    checked = 0
    if len(defaults) < 10:
        failures.append(f"core/Settings.h: read only {len(defaults)} settings")
    for language in LANGUAGES:
        source = os.path.join(source_dir, "docs", "guide", language + ".md")
        where = os.path.relpath(source, source_dir)
        with open(source, encoding="utf-8") as f:
            markdown = f.read()
        checked += check_cli(markdown, where, cli, failures)
        checked += check_settings(markdown, where, defaults, failures)
        checked += check_pictures(markdown, where, language, failures)
    for failure in failures:
        print("FAIL: " + failure)
    print(f"{checked} checked, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
