#!/usr/bin/python3
"""The page in a real browser: Debian's headless chromium, driven through
chromium-driver with Selenium, opens the built page from file://, sets
files into its inputs, presses its buttons, and reads its downloads and
words. Every result is compared byte for byte with what the native
programs write of the same files, and their words with the programs'
words. The page must make no network request.

usage: page_test.py PAGE.html TARSEL VENNICK [RANDOM_RUNS]
"""
import io
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

from selenium import webdriver
from selenium.common.exceptions import NoAlertPresentException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By

PAGE = TARSEL = VENNICK = ""  # set by main, or by a script that uses this one
EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples")

failures = []
checks = 0


def check(condition, what):
    global checks
    checks += 1
    if not condition:
        failures.append(what)
        print("FAILED:", what, flush=True)


def find_browser(name, setting):
    path = os.environ.get(setting) or shutil.which(name)
    if not path:
        sys.exit(f"page_test.py: no {name} (apt-get install chromium chromium-driver), or set {setting}")
    return path


class Browser:
    """One headless chromium, a fresh folder for its downloads."""

    def __init__(self):
        self.downloads = tempfile.mkdtemp(prefix="maptext-downloads-")
        options = webdriver.ChromeOptions()
        options.binary_location = find_browser("chromium", "MAPTEXT_CHROMIUM")
        for flag in ["--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync"]:
            options.add_argument(flag)
        # Chromium does not start as the superuser with its sandbox on.
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        options.add_argument("--user-data-dir=" + tempfile.mkdtemp(prefix="maptext-profile-"))
        options.add_experimental_option("prefs", {"download.default_directory": self.downloads,
                                                  "download.prompt_for_download": False})
        options.set_capability("goog:loggingPrefs", {"performance": "ALL"})
        service = Service(find_browser("chromedriver", "MAPTEXT_CHROMEDRIVER"))
        self.driver = webdriver.Chrome(service=service, options=options)
        self.driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                                    {"behavior": "allow", "downloadPath": self.downloads})
        self.driver.execute_cdp_cmd("Network.enable", {})

    def open(self):
        for name in os.listdir(self.downloads):
            os.remove(os.path.join(self.downloads, name))
        self.driver.get("file://" + os.path.abspath(PAGE))

    def element(self, id_):
        return self.driver.find_element(By.ID, id_)

    def set_files(self, id_, paths):
        self.element(id_).send_keys("\n".join(os.path.abspath(path) for path in paths))

    def press(self, id_):
        self.element(id_).click()

    def text(self, id_):
        return self.element(id_).get_attribute("textContent")

    def value(self, selector):
        """The value of the input that `selector` finds now, or None."""
        return self.driver.execute_script("const found = document.querySelector(arguments[0]);"
                                          "return found ? found.value : null;", selector)

    def wait(self, condition, seconds=30):
        end = time.time() + seconds
        while time.time() < end:
            value = condition()
            if value:
                return value
            time.sleep(0.05)
        return None

    def downloaded(self, count=1, seconds=30):
        """The files downloaded, once `count` are complete."""
        def complete():
            names = os.listdir(self.downloads)
            if len(names) < count or any(name.endswith(".crdownload") for name in names):
                return None
            return {name: open(os.path.join(self.downloads, name), "rb").read() for name in names}
        return self.wait(complete, seconds) or {}

    def requests(self):
        """Every URL that the page asked for since the last call."""
        urls = []
        for entry in self.driver.get_log("performance"):
            if '"Network.requestWillBeSent"' in entry["message"]:
                message = json.loads(entry["message"])["message"]
                urls.append(message["params"]["request"]["url"])
        return urls


def native(program, arguments, files, folders=()):
    """Runs a native program in a fresh folder holding `files`: its status,
    standard output and error, and every file it left."""
    folder = tempfile.mkdtemp(prefix="maptext-native-")
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as file:
            file.write(data)
    for name in folders:
        os.mkdir(os.path.join(folder, name))
    run = subprocess.run([program] + arguments, cwd=folder, capture_output=True, stdin=subprocess.DEVNULL)
    left = {}
    for top, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(top, name)
            left[os.path.relpath(path, folder)] = open(path, "rb").read()
    shutil.rmtree(folder)
    return run.returncode, run.stdout, run.stderr, left


def written(files):
    """The files, written into a fresh folder: their paths."""
    folder = tempfile.mkdtemp(prefix="maptext-files-")
    paths = []
    for name, data in files.items():
        path = os.path.join(folder, name)
        with open(path, "wb") as file:
            file.write(data)
        paths.append(path)
    return paths


def example(name):
    return open(os.path.join(EXAMPLES, name), "rb").read()


# --- Maps and tables ---------------------------------------------------

CC3_PROLOGUE = b"10\tgenerated map\r\nprologue 2\r\nprologue 3\r\ncc3 a\r\ncc3 b\r\ncc3 c\r\nprologue 4\r\n"


def cc3_map(lines, rng=None, codes=range(0, 12), key_length=4):
    rng = rng or random.Random(lines)
    body = b"".join(
        ("k" * key_length + str(i)).encode() + b"".join(b"\t%d" % rng.choice(codes) for _ in range(16)) +
        b"".join(b"\t%d" % rng.randint(0, 90) for _ in range(16)) + b"\r\n" for i in range(lines))
    return CC3_PROLOGUE + b"&elements\r\n" + body + b"#\r\n"


def cc2_map(lines, rng):
    body = b"".join(b"e%d" % i + b"".join(b"\t%d" % rng.randint(0, 11) for _ in range(16)) +
                    b"\t%d\r" % rng.randint(-3, 60) for i in range(lines))
    return b"41 generated\rp2\rp3\rp4\r&\r" + body + b"#\r"


def table(entries, rng=None):
    rng = rng or random.Random(entries)
    return (b"generated table\r\n&\r\n" +
            b"".join(b"code %d\t%d\t%d\tthing %d\r\n" % (i, i, rng.randint(-5, 200), i) for i in range(entries)) +
            b"#\r\n")


# --- The rows ----------------------------------------------------------

def convert_one(browser, why, table_name, table_bytes, map_name, map_bytes, statistics):
    browser.open()
    paths = written({table_name: table_bytes, map_name: map_bytes})
    browser.set_files("table", paths[:1])
    browser.set_files("maps", paths[1:])
    if statistics:
        browser.press("statistics")
    browser.press("convert")
    arguments = ["--table", table_name] + (["--statistics"] if statistics else []) + [map_name]
    status, out, err, left = native(TARSEL, arguments, {table_name: table_bytes, map_name: map_bytes})
    if status == 0:
        result = browser.downloaded().get("MAP-CC2")
        check(result == left["MAP-CC2"], f"{why}: MAP-CC2 as the program writes it")
        report = out.decode().split("\n")[0]
        check(browser.wait(lambda: report in browser.text("convert-results")), f"{why}: the report line")
        if statistics:
            lines = len(out.decode().split("\n")) - 2
            rows = browser.wait(lambda: len(browser.driver.find_elements(By.CSS_SELECTOR, "#convert-results tbody tr")) == lines
                                or None)
            check(rows, f"{why}: one row of statistics for each line of the program's ({lines})")
    else:
        words = err.decode().split("\n")[0]
        check(browser.wait(lambda: words in browser.text("convert-results")), f"{why}: the program's words: {words}")
        time.sleep(0.3)
        check(os.listdir(browser.downloads) == [], f"{why}: nothing to download")
    return status


def test_conversions(browser):
    convert_one(browser, "a CC3 map with statistics", "table.txt", example("table.txt"), "map.txt",
                example("map.txt"), True)
    convert_one(browser, "a CC2 map", "table.txt", example("table.txt"), "old.txt",
                cc2_map(30, random.Random(2)), False)
    convert_one(browser, "a map with no header", "table.txt", example("table.txt"), "bad.txt",
                b"no header\r\n", False)
    utf16 = example("map.txt").decode("latin-1").encode("utf-16-le")
    convert_one(browser, "a map saved as UTF-16", "table.txt", example("table.txt"), "wide.txt", utf16, False)
    convert_one(browser, "a table saved as CSV", "table.csv", b"T\r\n&\r\nopen;0;0;x\r\ngrass;1;1;y\r\n#\r\n",
                "map.txt", example("map.txt"), False)
    markup = b"T\r\n&\r\n<b>open</b>\t0\t5\t<img src=x onerror=alert(1)>\r\n#\r\n"
    convert_one(browser, "a table entry holding markup", "table.txt", markup, "<img src=x onerror=alert(1)>.txt",
                cc3_map(3, codes=[0]), True)
    check(browser.driver.find_elements(By.CSS_SELECTOR, "#convert-results img, #convert-results b") == [],
          "markup of a name or an entry is shown as text")
    check(browser.wait(lambda: "<img src=x onerror=alert(1)>.txt" in browser.text("convert-results")),
          "the map's name shown as it is")
    try:
        browser.driver.switch_to.alert
        check(False, "no script of a name runs")
    except NoAlertPresentException:
        pass
    big = cc3_map(55000, codes=range(0, 12))
    convert_one(browser, f"a map of {len(big) >> 20} MB", "table.txt", table(12), "big.txt", big, False)
    check(float(browser.element("progress").get_attribute("value") or 0) >= len(big) - 65536,
          "a map over 1 MB feeds the progress bar")


def test_many_maps(browser):
    browser.open()
    maps = {f"map{i}.txt": cc3_map(5 + i, random.Random(i)) for i in range(3)}
    paths = written({"table.txt": table(12), **maps})
    browser.set_files("table", paths[:1])
    browser.set_files("maps", paths[1:])
    browser.press("convert")
    browser.wait(lambda: browser.element("download-all").is_displayed())
    browser.press("download-all")
    archive = browser.downloaded().get("maps-cc2.zip", b"")
    status, _, _, left = native(TARSEL, ["--table", "table.txt", "--into", "out"] + list(maps),
                                {"table.txt": table(12), **maps}, ["out"])
    check(status == 0, "three maps: the program converts them")
    with zipfile.ZipFile(io.BytesIO(archive)) as zipped:
        for name in maps:
            check(zipped.read(name) == left[os.path.join("out", name)], f"three maps: {name} in the zip as --into writes it")


def test_draft(browser):
    browser.open()
    maps = {"a.txt": cc3_map(6, codes=[0, 2, 5, 1200]), "b.txt": cc3_map(4, codes=[3, -4])}
    browser.set_files("draft-maps", written(maps))
    browser.press("draft")
    rows = browser.wait(lambda: browser.driver.find_elements(By.CSS_SELECTOR, "#grid tbody tr"))
    check(rows and len(rows) == 6, "a draft: codes 0 to 5 in the grid")
    check(browser.wait(lambda: "1200" in browser.text("untranslatable") and "-4" in browser.text("untranslatable")),
          "a draft: the codes that no table can translate, apart")
    cell = browser.driver.find_element(By.CSS_SELECTOR, "#grid tbody tr:nth-child(3) td:nth-child(3) input")
    cell.clear()
    cell.send_keys("40000")
    browser.element("table-title").click()
    check(browser.wait(lambda: cell.get_attribute("aria-invalid") == "true"), "a CC2 code past 16 bits is refused")
    cell.clear()
    cell.send_keys("77")
    browser.element("table-title").click()
    check(browser.wait(lambda: cell.get_attribute("aria-invalid") == "false"), "a CC2 code of 16 bits is taken")
    name = browser.driver.find_element(By.CSS_SELECTOR, "#grid tbody tr:nth-child(2) td:nth-child(4) input")
    name.clear()
    browser.element("table-title").click()
    check(browser.wait(lambda: name.get_attribute("aria-invalid") == "true"), "an empty name is refused")
    name.send_keys("tall grass")
    browser.element("table-title").click()
    browser.wait(lambda: name.get_attribute("aria-invalid") == "false")
    browser.press("download-table")
    drafted = browser.downloaded().get("table.txt", b"")
    status, out, err, left = native(TARSEL, ["--table", "table.txt", "--statistics", "--output", "r", "a.txt"],
                                    {"table.txt": drafted, **maps})
    check(status == 0 and b"(2) - 77" in out, f"the edited draft loads and converts 2 into 77: {out!r} {err!r}")
    # The grid outlives a reload until it is cleared; the downloaded table
    # opens in it as it was.
    edited = "#grid tbody tr:nth-child(3) td:nth-child(3) input"
    browser.open()
    check(browser.wait(lambda: browser.value(edited) == "77"), "the grid is kept through a reload")
    browser.press("clear-table")
    check(browser.wait(lambda: browser.value(edited) is None), "the grid is cleared")
    browser.set_files("open-table", written({"table.txt": drafted}))
    check(browser.wait(lambda: browser.value(edited) == "77"), "the downloaded table opens in the grid as it was")
    browser.press("clear-table")


def rescale(browser, why, name, data, minimum, maximum):
    browser.open()
    browser.set_files("rescale-map", written({name: data}))
    browser.wait(lambda: browser.text("rescale-info"))
    browser.element("minimum").send_keys(minimum)
    browser.element("maximum").send_keys(maximum)
    browser.press("rescale")
    status, out, err, left = native(VENNICK, ["--min", minimum, "--max", maximum, name], {name: data})
    if status == 0:
        result_name = "NEWE-CC3.txt" if "NEWE-CC3.txt" in left else "MAPE-CC2"
        check(browser.downloaded().get(result_name) == left[result_name], f"{why}: {result_name} as the program writes it")
    else:
        words = err.decode().split("\n")[0]
        check(browser.wait(lambda: words in browser.text("rescale-words")), f"{why}: the program's words: {words}")
    return status


def test_rescaling(browser):
    rescale(browser, "a CC3 map", "map.txt", example("map.txt"), "0", "50")
    rescale(browser, "a CC2 map", "old.txt", cc2_map(20, random.Random(5)), "-10", "+10")
    rescale(browser, "a minimum above the maximum", "map.txt", example("map.txt"), "9", "3")
    rescale(browser, "a minimum that is no number", "map.txt", example("map.txt"), "1O", "3")


def test_layout(browser):
    """Every control has a label, and the page reads at 320 px wide with
    nothing running past the window."""
    browser.driver.set_window_size(320, 1200)
    browser.open()
    browser.set_files("table", [os.path.join(EXAMPLES, "table.txt")])
    browser.set_files("maps", [os.path.join(EXAMPLES, "map.txt")])
    browser.press("statistics")
    browser.press("convert")
    browser.wait(lambda: browser.driver.find_elements(By.CSS_SELECTOR, "#convert-results tbody tr"))
    unlabelled = browser.driver.execute_script(
        "return Array.from(document.querySelectorAll('input, button')).filter(control =>"
        " !control.getAttribute('aria-label') && !(control.labels && control.labels.length) &&"
        " !(control.tagName === 'BUTTON' && control.textContent.trim())).map(control => control.id);")
    check(unlabelled == [], f"every control has a label: {unlabelled}")
    overflow = browser.driver.execute_script(
        "return document.documentElement.scrollWidth - document.documentElement.clientWidth;")
    check(overflow <= 0, f"nothing runs past a window 320 px wide ({overflow} px)")
    browser.driver.set_window_size(1200, 1200)


def test_random(browser, runs):
    rng = random.Random(20270103)
    for run in range(runs):
        entries = rng.randint(1, 14)
        map_bytes = cc3_map(rng.randint(0, 40), rng, codes=range(-2, 18), key_length=rng.randint(1, 40)) \
            if rng.random() < 0.7 else cc2_map(rng.randint(0, 30), rng)
        if rng.random() < 0.1:
            map_bytes = map_bytes.replace(b"\r\n", b"\n")
        if run % 2 == 0:
            convert_one(browser, f"random run {run}", "table.txt", table(entries, rng), "map.txt", map_bytes,
                        rng.random() < 0.5)
        else:
            low = rng.randint(-100, 100)
            rescale(browser, f"random run {run}", "map.txt", map_bytes, str(low), str(low + rng.randint(-5, 300)))


def main():
    global PAGE, TARSEL, VENNICK
    PAGE, TARSEL, VENNICK = (os.path.abspath(path) for path in sys.argv[1:4])
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 200
    browser = Browser()
    try:
        test_conversions(browser)
        test_many_maps(browser)
        test_draft(browser)
        test_rescaling(browser)
        test_layout(browser)
        test_random(browser, runs)
        # The browser's own pages (its download bubble) load from chrome://.
        outside = [url for url in browser.requests() if not url.startswith(("file:", "data:", "blob:", "chrome:"))]
        check(outside == [], f"the page makes no network request: {outside[:5]}")
    finally:
        browser.driver.quit()
    print(f"{checks - len(failures)} passed, {len(failures)} failed")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
