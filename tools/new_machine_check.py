#!/usr/bin/python3
"""Shows, on a machine that has far more installed, that `make run` and the configure step of
`make test` need nothing beyond what a new machine ships and what their package sets install.

For each set, a private mount namespace gets /usr as a read-only overlay that hides the files of
every installed package that a new machine does not ship (tools/new-machine-packages.txt) and that
`tools/install-deps.sh SET` would not install (the set and what it depends on, as apt would pull
it in). There, a copy of this tree (tracked and untracked files, no build folders) builds korvan
as `make run` does and renders three seconds of the demo song (run set), then configures the same
build folder with the tests as `make test` does (test set).

Needs root, and the packages of the sets installed (`make check-new-machine` installs the test
set first).
Usage: tools/new_machine_check.py               the two steps above
       tools/new_machine_check.py SET COMMAND... COMMAND in the copy under SET's view, e.g.
                                                 `deb make deb` or `run bash` to look around
"""
import os
import resource
import shutil
import stat
import subprocess
import sys
import tempfile
import textwrap
import time
from pathlib import Path

SOURCE = Path(__file__).resolve().parent.parent
SHIPPED_LIST = SOURCE / "tools" / "new-machine-packages.txt"
DPKG_INFO = Path("/var/lib/dpkg/info")
HIDDEN_ROOT = "/usr"  # /bin, /lib and /sbin lead into it on this system

# Run by sh in the new mount namespace: $1 the layer of whiteouts, $2 the folder it goes over, $3
# the list of hidden paths, $4 the folder to run in, then the command. The overlay has no upper
# layer, so nothing that runs in the view can change /usr. Every hidden path is looked up first: a
# kernel that let one through would make the check pass on a view that hides nothing.
IN_VIEW = """
mount -t overlay overlay -o "ro,lowerdir=$1:$2" "$2" || exit
while IFS= read -r path; do
    if [ -e "$path" ] || [ -L "$path" ]; then echo "not hidden: $path" >&2; exit 1; fi
done <"$3"
cd "$4" && shift 4 && exec "$@"
"""

RENDER_SECONDS = 3
RENDER_RATE = 48000  # korvan's default; a WAV frame is two 16-bit samples


def fail(message):
    print(f"new machine check: {message}", file=sys.stderr)
    sys.exit(1)


def package_name(field):
    """A name as dependencies and lists give it, without version or architecture."""
    return field.strip().split(" ")[0].split(":")[0]


def shipped_packages():
    # Lines of the list: "apt<TAB>NAME[:ARCH]<TAB>VERSION"; pip and npm lines are not Debian's.
    names = set()
    for line in SHIPPED_LIST.read_text().splitlines():
        fields = line.split("\t")
        if len(fields) >= 2 and fields[0] == "apt":
            names.add(package_name(fields[1]))
    return names


class Installed:
    """The packages that have files on this machine: their dependencies and what they provide."""

    def __init__(self):
        out = subprocess.run(
            ["dpkg-query", "-W", "-f",
             "${binary:Package}\t${db:Status-Abbrev}\t${Pre-Depends}, ${Depends}\t${Provides}\n"],
            check=True, capture_output=True, text=True).stdout
        self.depends = {}  # name -> list of groups of alternatives
        self.list_files = {}  # name -> dpkg's file lists (one per architecture)
        self.providers = {}  # virtual name -> the packages that provide it
        for line in out.splitlines():
            binary, status, depends, provides = line.split("\t")
            if status[1:2] in ("n", "c"):  # not installed, or only its configuration left
                continue
            name = package_name(binary)
            groups = self.depends.setdefault(name, [])
            for group in depends.split(","):
                alternatives = [package_name(a) for a in group.split("|") if a.strip()]
                if alternatives:
                    groups.append(alternatives)
            self.list_files.setdefault(name, []).append(binary)
            for virtual in provides.split(","):
                if virtual.strip():
                    self.providers.setdefault(package_name(virtual), []).append(name)

    def candidates(self, name):
        """The installed packages that can stand for a dependency on name, the real one first."""
        real = [name] if name in self.depends else []
        return real + sorted(set(self.providers.get(name, [])) - set(real))

    def files(self, name):
        for binary in self.list_files[name]:
            for listed in (DPKG_INFO / f"{binary}.list", DPKG_INFO / f"{name}.list"):
                if listed.exists():
                    yield from listed.read_text().splitlines()
                    break


def set_packages(package_set):
    out = subprocess.run([str(SOURCE / "tools" / "install-deps.sh"), "--list", package_set],
                         check=True, capture_output=True, text=True).stdout
    return out.split()


def packages_kept(package_set, installed, shipped):
    """What a new machine has once `install-deps.sh SET` ran: the shipped packages, the set, and
    what the set depends on, an alternative that the machine has already or else the first one."""
    kept = set(shipped)
    todo = set_packages(package_set)
    while todo:
        name = todo.pop()
        if name in kept:
            continue
        if name not in installed.depends:
            fail(f"{name}, which the {package_set} set needs, is not installed here: "
                 f"run tools/install-deps.sh {package_set} first")
        kept.add(name)
        for group in installed.depends[name]:
            options = [c for alternative in group for c in installed.candidates(alternative)]
            if options and not any(option in kept for option in options):
                todo.append(options[0])
    return kept


class PathResolver:
    """Puts a listed path where the file really is (/lib/x.so is /usr/lib/x.so on this system)."""

    def __init__(self):
        self.folders = {}

    def __call__(self, path):
        folder, _, base = path.rpartition("/")
        if folder not in self.folders:
            self.folders[folder] = os.path.realpath(folder or "/")
        return os.path.join(self.folders[folder], base)


def whiteouts(hidden, installed):
    """The paths under /usr to hide: the files, links and folders of the hidden packages that no
    kept package lists too, a folder hiding everything below it."""
    resolve = PathResolver()
    visible = set()
    for name in installed.depends.keys() - hidden:
        visible.update(resolve(p) for p in installed.files(name))
    wanted = set()
    for name in hidden:
        wanted.update(resolve(p) for p in installed.files(name))
    wanted -= visible
    chosen = set()
    for path in sorted(wanted, key=len):
        if not path.startswith(HIDDEN_ROOT + "/") or not os.path.lexists(path):
            continue
        if any(str(folder) in chosen for folder in Path(path).parents):
            continue
        chosen.add(path)
    return sorted(chosen)


class View:
    """The overlay that shows /usr as a new machine has it after `install-deps.sh SET`."""

    def __init__(self, package_set, installed, shipped, scratch):
        kept = packages_kept(package_set, installed, shipped)
        self.package_set = package_set
        self.hidden = sorted(installed.depends.keys() - kept)
        self.layer = scratch / f"hide-{package_set}"
        paths = whiteouts(set(self.hidden), installed)
        for path in paths:
            # A character device 0/0 in a higher layer of an overlay hides the name below it.
            target = self.layer / os.path.relpath(path, HIDDEN_ROOT)
            target.parent.mkdir(parents=True, exist_ok=True)
            os.mknod(target, stat.S_IFCHR, os.makedev(0, 0))
        self.layer.mkdir(exist_ok=True)
        self.paths = scratch / f"hidden-{package_set}.txt"
        self.paths.write_text("".join(f"{path}\n" for path in paths))
        wanted = set_packages(package_set)
        extra = sorted(kept - shipped - set(wanted))
        for line in (f"{package_set} set: {' '.join(wanted)}",
                     f"  and what they need that a new machine lacks: {' '.join(extra) or '-'}",
                     f"  hidden: {len(paths)} files and folders under {HIDDEN_ROOT} of the "
                     f"{len(self.hidden)} other installed packages: {' '.join(self.hidden)}"):
            print(textwrap.fill(line, width=100, subsequent_indent="    ", break_on_hyphens=False))

    def run(self, command, cwd):
        """Runs command in cwd under this view; gives its exit status, the seconds it took and the
        processor seconds it used."""
        # The commands run as a person's would, not as part of a make that called this check.
        environment = {name: value for name, value in os.environ.items()
                       if name not in ("MAKEFLAGS", "MFLAGS", "MAKELEVEL", "MAKEOVERRIDES")}
        started, before = time.monotonic(), processor_seconds()
        status = subprocess.run(["unshare", "--mount", "--propagation", "private", "sh", "-c",
                                 IN_VIEW, "sh", str(self.layer), HIDDEN_ROOT, str(self.paths),
                                 str(cwd), *command], env=environment).returncode
        return status, time.monotonic() - started, processor_seconds() - before


def processor_seconds():
    """User and system time of the finished children and everything they waited for."""
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def copy_tree(destination):
    """The files of this tree as they are now, tracked or new, without what git ignores."""
    names = subprocess.run(
        ["git", "-C", str(SOURCE), "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
        check=True, capture_output=True, text=True).stdout.split("\0")
    for name in filter(None, names):
        source = SOURCE / name
        if not os.path.lexists(source):  # removed, not yet committed
            continue
        (destination / name).parent.mkdir(parents=True, exist_ok=True)
        shutil.copy2(source, destination / name, follow_symlinks=False)


def step(view, what, command, cwd):
    print(f"[{view.package_set} set] {what}: {' '.join(command)}", flush=True)
    status, seconds, processor = view.run(command, cwd)
    if status != 0:
        fail(f"{what} failed (exit status {status}) with only the {view.package_set} set "
             "installed on a new machine")
    print(f"[{view.package_set} set] {what}: done in {seconds:.1f} s "
          f"({processor:.1f} s of processor time)", flush=True)
    return seconds


def check_render(wav, said):
    expected = 44 + RENDER_SECONDS * RENDER_RATE * 4
    size = wav.stat().st_size if wav.exists() else 0
    if size != expected:
        fail(f"the render is {size} bytes, not {expected}")
    print(f"  {wav.name}: {size} bytes, {RENDER_SECONDS} s at {RENDER_RATE} Hz; korvan said: "
          f"{said.read_text().strip()}")


def main(arguments):
    if os.geteuid() != 0:
        fail("needs root, for a mount namespace and an overlay of /usr")
    if arguments and len(arguments) < 2:
        fail("usage: tools/new_machine_check.py [SET COMMAND...]")
    started = time.monotonic()
    installed, shipped = Installed(), shipped_packages()
    scratch = Path(tempfile.mkdtemp(prefix="new-machine-"))
    try:
        tree = scratch / "tree"
        copy_tree(tree)
        if arguments:
            status, _, _ = View(arguments[0], installed, shipped, scratch).run(arguments[1:], tree)
            return status
        run_view = View("run", installed, shipped, scratch)
        build = step(run_view, "build korvan as `make run` does", ["make", "build-korvan"], tree)
        step(run_view, "render the demo song",
             ["sh", "-c", f"build/bin/korvan assets/demo.xm --render x.wav "
                          f"--seconds {RENDER_SECONDS} >said.txt"], tree)
        check_render(tree / "x.wav", tree / "said.txt")
        test_view = View("test", installed, shipped, scratch)
        configure = step(test_view, "configure as `make test` does", ["make", "deps", "configure"],
                         tree)
        print(f"new machine check passed in {time.monotonic() - started:.0f} s (korvan's build "
              f"{build:.0f} s, the test configure {configure:.0f} s)")
        return 0
    finally:
        shutil.rmtree(scratch)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
