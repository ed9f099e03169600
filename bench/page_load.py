"""The page's load to its first picture against an anchor page (a 720 x 400
canvas put once by putImageData, then blinking: bench/page_anchor), loaded in
turn in one headless Chromium from servers on 127.0.0.1, every load without
the browser's cache or the service worker, the ratio taken load by load:

    python3 bench/page_load.py SITE [LOADS] [SITE_BEFORE]

With SITE_BEFORE, a second page built the same way is loaded in the same
turns (game, before, anchor, ...), so both are set against the same anchor
loads. Desktop viewport 1280 x 800. Prints the medians and each ratio's median.
"""

import os
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import browser  # noqa: E402

ANCHOR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "page_anchor")


def first_picture_ms(page, url, script):
    """One fresh load of `url`: ms from navigation to the first picture."""
    page.driver.get("about:blank")
    page.driver.get(url)
    page.until(lambda: page.run(script) is not None, "the first picture")
    return float(page.run(script))


def main():
    sites = [os.path.abspath(sys.argv[1])]
    loads = int(sys.argv[2]) if len(sys.argv) > 2 else 11
    if len(sys.argv) > 3:
        sites.append(os.path.abspath(sys.argv[3]))
    page = browser.Page(1280, 800, folder=sites[0])
    servers = [browser.serve(site) for site in sites[1:]] + [browser.serve(ANCHOR)]
    try:
        page.driver.execute_cdp_cmd("Network.enable", {})
        page.driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
        page.driver.execute_cdp_cmd("Network.setBypassServiceWorker", {"bypass": True})
        game = "const s = window.kazootTest && kazootTest.state(); return s && s.firstPictureMs ? s.firstPictureMs : null"
        anchor = "return window.anchorState ? window.anchorState.firstPictureMs : null"
        urls = [page.url] + [url for _, url in servers[:-1]]
        times = [[] for _ in urls]
        anchors = []
        for _ in range(loads):
            for k, url in enumerate(urls):
                times[k].append(first_picture_ms(page, url, game))
            anchors.append(first_picture_ms(page, servers[-1][1], anchor))
        print(f"anchor page: first picture after {statistics.median(anchors):.0f} ms (median of {loads})")
        for site, ms in zip(sites, times):
            ratios = [a / b for a, b in zip(ms, anchors)]
            print(f"{site}: first picture after {statistics.median(ms):.0f} ms (median of {loads}, "
                  f"{min(ms):.0f}-{max(ms):.0f}); against the anchor load by load: median {statistics.median(ratios):.2f} "
                  f"({min(ratios):.2f}-{max(ratios):.2f})")
    finally:
        page.close()
        for server, _ in servers:
            server.shutdown()


if __name__ == "__main__":
    browser.SITE = os.path.abspath(sys.argv[1])
    main()
