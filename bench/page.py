#!/usr/bin/python3
"""The page's time for a 5 MB CC3 map in headless chromium: from the press
of Convert to the complete download of MAP-CC2, best and median of five.

usage: bench/page.py [PAGE.html]   (cmake --workflow --preset web first)
"""
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web"))
import page_test  # noqa: E402


def main():
    top = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    page_test.PAGE = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else f"{top}/build/web/maptext-tools.html")
    browser = page_test.Browser()
    big = page_test.cc3_map(55000, codes=range(0, 12))
    paths = page_test.written({"table.txt": page_test.table(12), "big.txt": big})
    times = []
    try:
        for _ in range(5):
            browser.open()
            browser.set_files("table", paths[:1])
            browser.set_files("maps", paths[1:])
            started = time.time()
            browser.press("convert")
            if "MAP-CC2" not in browser.downloaded():
                sys.exit("bench/page.py: no MAP-CC2 was downloaded")
            times.append(time.time() - started)
    finally:
        browser.driver.quit()
    print(f"page, a {len(big) / 1e6:.1f} MB CC3 map converted and downloaded: "
          f"best {min(times):.2f} s, median {statistics.median(times):.2f} s")


if __name__ == "__main__":
    main()
