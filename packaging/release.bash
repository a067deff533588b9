# shellcheck shell=bash
# What the release is made of, for the scripts that make and pack it and the
# tests that check it. Sourced.

# The plug-ins, as their libraries are named.
KNOTWELL_PLUGINS=(Knotwell KnotwellMaker KnotwellBaker)

# release_version NATIVE_TOOL: the version the build's plug-ins carry, as the
# native knotwell-host --version gives it.
release_version() {
    local line
    line="$("$1" --version)"
    if [[ ! $line =~ ^knotwell-host\ ([0-9]+\.[0-9]+\.[0-9]+)$ ]]; then
        echo "knotwell-host --version gave \"$line\", not a version" >&2
        return 1
    fi
    echo "${BASH_REMATCH[1]}"
}

# The files of the release archive but SHA256SUMS, in the archive's order.
release_files() {
    local name
    for name in "${KNOTWELL_PLUGINS[@]}"; do echo "64-bit/$name(64bit).aex"; done
    for name in "${KNOTWELL_PLUGINS[@]}"; do echo "32-bit/$name.aex"; done
    printf '%s\n' INSTALL.txt LICENSE
}

# dist_file DIST FILE: the file of DIST that a library of the archive is,
# e.g. 64-bit/Knotwell(64bit).aex is DIST/win64/Knotwell(64bit).aex.
dist_file() { echo "$1/win${2%%-bit/*}/${2#*/}"; }
