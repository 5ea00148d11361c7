#!/usr/bin/env python3
"""Puts the page together into one self-contained file: the HTML with its
style and script inline, the worker's script (the module's glue and
worker.js) and the WebAssembly module kept inside it in base64, and a
Content-Security-Policy that allows exactly these: the inline style and
script by their hashes, the worker made from a blob, the compiling of the
module, and nothing from anywhere else.

usage: assemble.py WEB_FOLDER GLUE.js MODULE.wasm OUTPUT.html
"""
import base64
import hashlib
import sys


def read(path, mode="r"):
    with open(path, mode, **({} if "b" in mode else {"encoding": "utf-8"})) as file:
        return file.read()


def digest(text):
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode("utf-8")).digest()).decode("ascii") + "'"


def main():
    web, glue, module, output = sys.argv[1:5]
    style = read(f"{web}/page.css")
    script = read(f"{web}/page.js")
    worker = read(glue) + "\n" + read(f"{web}/worker.js")
    policy = "; ".join([
        "default-src 'none'",
        f"script-src {digest(script)} 'wasm-unsafe-eval'",
        f"style-src {digest(style)}",
        "worker-src blob:",
        "base-uri 'none'",
        "form-action 'none'",
    ])
    page = read(f"{web}/page.html")
    for key, value in [
        ("{{CSP}}", policy),
        ("{{STYLE}}", style),
        ("{{SCRIPT}}", script),
        ("{{WORKER}}", base64.b64encode(worker.encode("utf-8")).decode("ascii")),
        ("{{WASM}}", base64.b64encode(read(module, "rb")).decode("ascii")),
    ]:
        if key not in page:
            sys.exit(f"assemble.py: {key} is not in page.html")
        page = page.replace(key, value)
    with open(output, "w", encoding="utf-8", newline="\n") as file:
        file.write(page)


if __name__ == "__main__":
    main()
