"""Fails a test clearly when a Debian package it relies on is missing.

The tests install nothing; `./dev test` installs the packages first.
"""
import os


class MissingPackage(AssertionError):
    pass


def require(path, package):
    if not os.path.exists(path):
        raise MissingPackage("package '%s' is not installed: %s is missing (./dev test installs it)"
                             % (package, path))
    return path
