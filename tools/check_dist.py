#!/usr/bin/env python3
"""Checks the downloads in a dist/ folder against what README.md promises.

    python3 tools/check_dist.py DIST README

The README lists, in each language, every file of each download between the
lines "<!-- dist contents -->" and "<!-- end of dist contents -->": one
bullet per download, naming it first in backticks, then each of its files
(and folders) in backticks, as the user finds them: absolute paths for the
.deb, paths inside the archive's one top folder for the .zip and the
.tar.gz. The check fails unless both languages promise the same, every
download named is in DIST, each archive holds exactly the files promised,
the page in every archive is the very page offered alone, and the programs
in the Linux packages may be run.
"""

import io
import re
import subprocess
import sys
import tarfile
import zipfile
from pathlib import Path, PurePosixPath

BEGIN = "<!-- dist contents -->"
END = "<!-- end of dist contents -->"
PAGE = "tallyweave.html"


def promises(readme_text):
    """For each language's list, {download: set of promised paths}."""
    lists = []
    for block in re.findall(re.escape(BEGIN) + r"(.*?)" + re.escape(END), readme_text, re.S):
        downloads = {}
        for bullet in re.split(r"^- ", block, flags=re.M)[1:]:
            names = re.findall(r"`([^`]+)`", bullet)
            if names:
                downloads[names[0]] = {name.replace("\\", "/").strip("/") for name in names[1:]}
        lists.append(downloads)
    return lists


class Member:
    def __init__(self, path, is_dir, mode, read):
        self.path, self.is_dir, self.mode, self.read = path, is_dir, mode, read


def zip_members(path):
    archive = zipfile.ZipFile(path)
    for info in archive.infolist():
        yield Member(info.filename, info.is_dir(), info.external_attr >> 16,
                     lambda info=info: archive.read(info))


def tar_members(archive):
    for info in archive.getmembers():
        yield Member(info.name, info.isdir(), info.mode,
                     lambda info=info: archive.extractfile(info).read())


def members(path):
    """The archive's members, paths without "./" and without the one top
    folder that the .zip and .tar.gz have (which counts as a folder)."""
    if path.suffix == ".zip":
        found = list(zip_members(path))
    elif path.name.endswith(".tar.gz"):
        found = list(tar_members(tarfile.open(path)))
    else:
        data = subprocess.run(["dpkg-deb", "--fsys-tarfile", str(path)], check=True,
                              capture_output=True).stdout
        found = list(tar_members(tarfile.open(fileobj=io.BytesIO(data))))
        for member in found:
            member.path = str(PurePosixPath("/", member.path)).lstrip("/")
        return found, None
    tops = {PurePosixPath(member.path).parts[0] for member in found}
    if len(tops) != 1:
        raise SystemExit(f"{path.name}: not one top folder but {sorted(tops)}")
    top = tops.pop()
    for member in found:
        member.path = str(PurePosixPath(*PurePosixPath(member.path).parts[1:] or ["."]))
    return [member for member in found if member.path != "."], top


def check_download(dist, name, promised, page):
    path = dist / name
    if not path.is_file():
        return [f"{name}: promised by the README, missing from {dist}"]
    if name == PAGE:
        return [f"{name}: the README promises files inside the page"] if promised else []
    problems = []
    found, top = members(path)
    files = {member.path: member for member in found if not member.is_dir}
    folders = {member.path for member in found if member.is_dir}
    folders |= {str(parent) for file in files for parent in PurePosixPath(file).parents}
    for wanted in sorted(promised):
        if wanted != top and wanted not in files and wanted not in folders:
            problems.append(f"{name}: has no {wanted}")
    for extra in sorted(set(files) - promised):
        problems.append(f"{name}: holds {extra}, which the README does not list")
    for member in files.values():
        if PurePosixPath(member.path).name == PAGE and member.read() != page:
            problems.append(f"{name}: {member.path} is not the page of {PAGE}")
        if member.path.startswith("bin/") or member.path.startswith("usr/bin/"):
            if member.mode & 0o111 != 0o111:
                problems.append(f"{name}: {member.path} may not be run (mode {member.mode:o})")
    return problems


def main():
    dist, readme = Path(sys.argv[1]), Path(sys.argv[2])
    lists = promises(readme.read_text(encoding="utf-8"))
    if len(lists) != 2:
        raise SystemExit(f"{readme}: {len(lists)} lists of the downloads, not one per language")
    english, japanese = lists
    problems = []
    if english != japanese:
        problems.append("the two languages of the README promise different downloads")
    page = (dist / PAGE).read_bytes() if (dist / PAGE).is_file() else None
    for name, promised in english.items():
        problems += check_download(dist, name, promised, page)
    offered = {path.name for path in dist.iterdir()} - {"SHA256SUMS"}
    problems += [f"{name}: in {dist}, not in the README" for name in sorted(offered - set(english))]
    for problem in problems:
        print(problem)
    if problems:
        return 1
    for name, promised in english.items():
        print(f"{name}: as promised ({len(promised)} files and folders named)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
