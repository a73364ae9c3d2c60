#!/usr/bin/env python3
"""Every option that a program's --help names is described in its manual page and in its
section of the README.txt of the Windows zip, which has no manual pages to send a reader to.

Usage: options_documented.py README_TXT [PROGRAM MANUAL_PAGE SECTION]...
A SECTION of README.txt runs from the line that is its heading, at the start of a line, to the
next such line. Exits with 0 when every option is found, 1 when one is missing, naming it and
where it was looked for."""
import re
import subprocess
import sys

OPTION = re.compile(r"--[a-z][a-z-]*")


def options_in(text):
    return set(OPTION.findall(text))


def sections_of(text):
    """Each heading of `text` (a line that starts with no blank) with the lines under it."""
    sections = {}
    heading = ""
    for line in text.splitlines():
        if line and not line[0].isspace():
            heading = line
        sections[heading] = sections.get(heading, "") + line + "\n"
    return sections


def main():
    if len(sys.argv) < 5 or (len(sys.argv) - 2) % 3 != 0:
        print(__doc__)
        return 2
    readme_path, triples = sys.argv[1], sys.argv[2:]
    with open(readme_path, encoding="utf-8") as file:
        sections = sections_of(file.read())
    missing = []
    for program, page_path, heading in zip(triples[::3], triples[1::3], triples[2::3]):
        if heading not in sections:
            missing.append(f"{readme_path} has no section {heading!r}")
        readme = options_in(sections.get(heading, ""))
        usage = subprocess.run([program, "--help"], capture_output=True, text=True, timeout=60,
                               check=True).stdout
        wanted = options_in(usage)
        if not wanted:
            missing.append(f"{program} --help names no option")
        with open(page_path, encoding="utf-8") as file:
            # roff writes a hyphen that is to stay one as "\-".
            page = options_in(file.read().replace("\\-", "-"))
        for document, found in ((page_path, page), (f"{readme_path}, {heading!r}", readme)):
            missing += [f"{option} of {program} is not in {document}"
                        for option in sorted(wanted - found)]
    for line in missing:
        print(line)
    print(f"{0 if missing else 1} passed, {1 if missing else 0} failed")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
