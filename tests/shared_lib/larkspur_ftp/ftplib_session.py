#!/usr/bin/env python3
"""Drives an FTP server with python's ftplib and prints what it saw, one
"step: result" line per step, for the C++ test to compare.

usage: ftplib_session.py host port user password out_dir passive|active
"""
import ftplib
import os
import sys


def main():
    host, port, user, password, out_dir, mode = sys.argv[1:7]
    ftp = ftplib.FTP()
    ftp.connect(host, int(port), timeout=20)
    ftp.set_pasv(mode == "passive")

    def step(name, action):
        try:
            result = action()
        except ftplib.all_errors as error:
            result = "error " + str(error)
        print(f"{name}: {result}", flush=True)

    def fetch(name):
        with open(os.path.join(out_dir, name), "wb") as out:
            return ftp.retrbinary("RETR " + name, out.write, blocksize=65536)

    step("login", lambda: ftp.login(user, password))
    step("pwd", ftp.pwd)
    step("nlst", lambda: ",".join(sorted(ftp.nlst())))
    listing = []
    step("list", lambda: ftp.retrlines("LIST", listing.append))
    for line in sorted(listing):
        print("list line: " + line, flush=True)
    step("mlsd", lambda: ",".join(sorted(f"{name}={facts['type']}/{facts['size']}"
                                         for name, facts in ftp.mlsd())))
    step("size", lambda: ftp.size("small3000.bin"))
    step("retr small", lambda: fetch("small3000.bin"))
    step("retr empty", lambda: fetch("empty.bin"))
    step("retr big", lambda: fetch("big.bin"))
    step("retr forbidden", lambda: fetch("forbidden.bin"))
    step("retr dir", lambda: fetch("sub"))
    step("retr outside", lambda: ftp.retrbinary("RETR ../../outside.bin", lambda b: None))
    step("retr after refusals", lambda: fetch("small3000.bin"))
    step("cwd sub", lambda: ftp.cwd("sub"))
    step("pwd sub", ftp.pwd)
    step("cwd up and away", lambda: ftp.cwd("../../../.."))
    step("pwd root", ftp.pwd)
    step("cdup at root", lambda: ftp.sendcmd("CDUP"))
    step("pwd still root", ftp.pwd)
    step("cwd file", lambda: ftp.cwd("small3000.bin"))
    step("stor", lambda: ftp.storbinary("STOR new.bin", open(os.path.join(out_dir, "small3000.bin"), "rb")))
    step("dele", lambda: ftp.delete("small3000.bin"))
    step("mkd", lambda: ftp.mkd("newdir"))
    step("rmd", lambda: ftp.rmd("sub"))
    step("quit", ftp.quit)


if __name__ == "__main__":
    main()
