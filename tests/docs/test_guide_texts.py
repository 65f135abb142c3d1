#!/usr/bin/env python3
"""Keeps the technician's guide true to the program.

Usage: test_guide_texts.py SOURCE_DIR

For docs/guide/<lang>.md (pl, en):
- every quoted text is one the program shows in that language: a whole text of
  the catalogues, or one line of one, %1..%9 standing for any value. Quoted
  are a block quote's paragraphs (a paragraph all in **bold** is a message
  box's caption) and every <q>...</q>;
- every picture it links exists;
- every fixed section id ({#id}) is one the program may open (core/Guide.h)
  and every id the program opens is in the guide.

What a language's user sees: the window's and libraries' texts are Polish in
the sources with English in translations/norvane_en.ts; the command line's and
the FTP client's are English with Polish in norvane-cli_pl.ts and
norvane-ftp_pl.ts. An unfinished translation shows its source. Texts that
stay the same in every language (the boot loader's own English words) are
taken from the programs' string literals.
"""

import glob
import os
import re
import sys
import xml.etree.ElementTree as ET

# Catalogue file -> (its source language, its translation's language).
CATALOGUES = {
    "norvane_en.ts": ("pl", "en"),
    "norvane-cli_pl.ts": ("en", "pl"),
    "norvane-ftp_pl.ts": ("en", "pl"),
}
PROGRAM_FOLDERS = ("core", "net", "firmware", "voice", "app", "cli", "ftp")
C_ESCAPES = {"r": "\r", "n": "\n", "t": "\t"}
# A text whose fixed part has fewer letters than this ("%1: %2") would match
# any quote: it proves nothing and is left out.
MIN_LETTERS = 4


def element_text(element):
    """The text of a .ts element; lupdate writes a CR as <byte value="xd"/>."""
    if element is None:
        return ""
    parts = [element.text or ""]
    for child in element:
        if child.tag == "byte":
            parts.append(chr(int(child.get("value", "x0")[1:], 16)))
        parts.append(child.tail or "")
    return "".join(parts)


def catalogue_messages(path):
    """{(context, source): translation or None when unfinished} of one .ts file."""
    messages = {}
    for context in ET.parse(path).getroot().iter("context"):
        name = context.findtext("name", "")
        for message in context.iter("message"):
            translation = message.find("translation")
            kind = translation.get("type", "") if translation is not None else "unfinished"
            if kind in ("vanished", "obsolete"):
                continue
            text = element_text(translation)
            messages[(name, element_text(message.find("source")))] = text if kind != "unfinished" and text else None
    return messages


def shown_texts(translations_dir):
    """{language: texts its user sees}. A text the libraries share sits in
    several catalogues; the one that translates it tells its source language."""
    catalogues = {name: catalogue_messages(os.path.join(translations_dir, name)) for name in CATALOGUES}
    shown = {"pl": set(), "en": set()}
    keys = set().union(*catalogues.values())
    for key in keys:
        holders = [name for name in CATALOGUES if key in catalogues[name]]
        translating = [name for name in holders if catalogues[name][key] is not None]
        if translating:
            source_language, translation_language = CATALOGUES[translating[0]]
            shown[translation_language].add(catalogues[translating[0]][key])
        elif len(holders) == 1:
            source_language, translation_language = CATALOGUES[holders[0]]
            shown[translation_language].add(key[1])  # untranslated: the source shows
        else:
            continue
        shown[source_language].add(key[1])
    return shown


def literal_texts(source_dir):
    """String literals of the programs: texts shown the same in every language."""
    texts = set()
    literal = re.compile(r'QStringLiteral\("((?:[^"\\]|\\.)*)"\)')
    for folder in PROGRAM_FOLDERS:
        for path in glob.glob(os.path.join(source_dir, folder, "**", "*.[ch]*"), recursive=True):
            with open(path, encoding="utf-8") as f:
                for found in literal.finditer(f.read()):
                    texts.add(re.sub(r"\\(.)", lambda m: C_ESCAPES.get(m.group(1), m.group(1)), found.group(1)))
    return texts


def normal(text):
    """One line of words: line ends as blanks, shortcut marks (&) gone."""
    text = re.sub(r"&(&?)", lambda m: m.group(1), text)
    return re.sub(r"\s+", " ", text).strip()


def pattern_of(text):
    """A catalogue text as a pattern: %1..%9 (also %L1) stand for any value."""
    parts = re.split(r"%L?[1-9]", normal(text))
    return "(?:" + ".+?".join(re.escape(p) for p in parts) + ")"


def matcher(texts):
    """One regular expression for a set of texts and every line of each."""
    candidates = set()
    for text in texts:
        candidates.add(text)
        candidates.update(line for line in re.split(r"\r\n|\n|\r", text) if line.strip())
    patterns = sorted({pattern_of(t) for t in candidates
                       if len(re.findall(r"[^\W\d_]", re.sub(r"%L?[1-9]", "", t))) >= MIN_LETTERS},
                      key=len, reverse=True)
    return re.compile("|".join(patterns))


def markdown_text(text):
    """A quote as the page shows it: Markdown's escapes and HTML entities undone."""
    text = re.sub(r"\\([\\`*_{}\[\]()#+\-.!<>|\"'])", r"\1", text)
    for entity, char in (("&lt;", "<"), ("&gt;", ">"), ("&quot;", '"'), ("&nbsp;", " "), ("&amp;", "&")):
        text = text.replace(entity, char)
    return normal(text)


def quotes_in(markdown):
    """(line number, kind, text) of every quoted text of a guide source."""
    quotes = []
    lines = markdown.split("\n")
    in_code = False
    paragraph, start = [], 0

    def flush():
        if paragraph:
            text = " ".join(paragraph).strip()
            bold = re.fullmatch(r"\*\*(.+)\*\*", text)
            quotes.append((start, "caption" if bold else "message", bold.group(1) if bold else text))
            paragraph.clear()

    for number, line in enumerate(lines, 1):
        if line.lstrip().startswith("```"):
            in_code = not in_code
        if in_code:
            continue
        quoted = re.match(r"\s*>\s?(.*)$", line)
        if quoted:
            body = quoted.group(1)
            if body.strip():
                if not paragraph:
                    start = number
                paragraph.append(body)
            else:
                flush()
        else:
            flush()
        for found in re.finditer(r"<q>(.*?)</q>", line):
            quotes.append((number, "q", found.group(1)))
    flush()
    return quotes


def guide_topics(source_dir):
    with open(os.path.join(source_dir, "core", "Guide.h"), encoding="utf-8") as f:
        return set(re.findall(r'inline const QString k\w+ = QStringLiteral\("([\w-]+)"\);', f.read()))


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    source_dir = argv[1]
    shown = shown_texts(os.path.join(source_dir, "translations"))
    literals = literal_texts(source_dir)
    topics = guide_topics(source_dir)

    failures = []
    checked = 0
    for language in ("pl", "en"):
        source = os.path.join(source_dir, "docs", "guide", language + ".md")
        with open(source, encoding="utf-8") as f:
            markdown = f.read()
        exact = matcher(shown[language] | literals)
        where = os.path.relpath(source, source_dir)
        for number, kind, text in quotes_in(markdown):
            checked += 1
            if not exact.fullmatch(markdown_text(text)):
                failures.append(f"{where}:{number}: the program does not show this {kind} in {language}: {text!r}")
        for number, line in enumerate(markdown.split("\n"), 1):
            for found in re.finditer(r"!\[[^\]]*\]\(([^)\s]+)", line):
                checked += 1
                picture = os.path.normpath(os.path.join(os.path.dirname(source), found.group(1)))
                if not os.path.isfile(picture):
                    failures.append(f"{where}:{number}: picture not found: {found.group(1)}")
        ids = set(re.findall(r"\{:?\s*#([A-Za-z][\w-]*)\s*\}", markdown))
        checked += len(ids | topics)
        for unknown in sorted(ids - topics):
            failures.append(f"{where}: section id {unknown} is not in core/Guide.h")
        for missing in sorted(topics - ids):
            failures.append(f"{where}: no section with id {missing}, which the program opens")

    for failure in failures:
        print("FAIL: " + failure)
    print(f"{checked - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
