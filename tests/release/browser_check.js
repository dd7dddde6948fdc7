// The unpacked docs as a user opens them: every page loaded from file:// in
// headless Chromium, no server and no network. Fails on a console or page
// error, a file that does not load, an element wider than the viewport at
// 1280 px (and at 1920 px), a navigation bar on more than one line, a picture
// without alt text, width and height, a link to a page or anchor that is not
// there, a property, event or method whose name search.html?q= does not list
// with its page and anchor first, and any axe-core violation.
//
// Usage: node browser_check.js DOCS_DIR [SCREENSHOTS_DIR]
// CHROMIUM names the browser (default: chromium on PATH); NODE_PATH finds
// playwright-core and axe-core.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { pathToFileURL, fileURLToPath } = require("url");
const { chromium } = require("playwright-core");

const docs = path.resolve(process.argv[2]);
const shots = process.argv[3] ? path.resolve(process.argv[3]) : "";
const axeSource = require.resolve("axe-core/axe.min.js");
const started = Date.now();
const problems = [];
const widths = [1280, 1920];

function onPath(name) {
  for (const dir of (process.env.PATH || "").split(path.delimiter)) {
    const file = path.join(dir, name);
    if (dir && fs.existsSync(file)) return file;
  }
  throw new Error(`${name} is not on PATH`);
}

// What a loaded page holds, read in the page.
function survey() {
  const width = document.documentElement.clientWidth;
  const wide = [];
  for (const e of document.body.querySelectorAll("*")) {
    const r = e.getBoundingClientRect();
    if (r.width && r.height && (r.right > width + 0.5 || r.left < -0.5)) {
      wide.push(`${e.tagName.toLowerCase()}${e.id ? "#" + e.id : ""} spans ${Math.round(r.left)}..${Math.round(r.right)}`);
    }
  }
  if (document.documentElement.scrollWidth > width) wide.push(`the page scrolls sideways to ${document.documentElement.scrollWidth} px`);
  const pictures = [];
  for (const img of document.images) {
    const name = img.getAttribute("src");
    if (!(img.getAttribute("alt") || "").trim()) pictures.push(`${name} has no alt text`);
    if (!img.complete || !img.naturalWidth) pictures.push(`${name} does not load`);
    else if (img.getAttribute("width") != img.naturalWidth || img.getAttribute("height") != img.naturalHeight)
      pictures.push(`${name} gives ${img.getAttribute("width")} x ${img.getAttribute("height")}, it is ${img.naturalWidth} x ${img.naturalHeight}`);
  }
  const bar = document.querySelector("nav.bar");
  const lines = bar ? new Set([...bar.children].map((c) => Math.round(c.getBoundingClientRect().top + c.getBoundingClientRect().height / 2))).size : 0;
  return {
    wide: wide.slice(0, 5),
    pictures,
    barLines: lines,
    ids: [...document.querySelectorAll("[id]")].map((e) => e.id),
    links: [...document.querySelectorAll("a[href]")].map((a) => a.href),
    members: [...document.querySelectorAll("tr.member[id]")].map((r) => r.id),
  };
}

async function main() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "docs-check-"));
  const root = typeof process.getuid === "function" && process.getuid() === 0;
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM || onPath("chromium"),
    headless: true,
    // As root Chromium runs only without its sandbox.
    chromiumSandbox: !root,
    args: ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync"],
    viewport: { width: widths[0], height: 900 },
    offline: true,
  });
  try {
    // Four tabs share the work; each reports its problems under what it
    // loaded last.
    const tabs = [context.pages()[0] || (await context.newPage())];
    while (tabs.length < 4) tabs.push(await context.newPage());
    for (const tab of tabs) {
      tab.loaded = "";
      tab.on("console", (m) => { if (m.type() === "error") problems.push(`${tab.loaded}: console error: ${m.text()}`); });
      tab.on("pageerror", (e) => problems.push(`${tab.loaded}: script error: ${e.message}`));
      tab.on("requestfailed", (r) => problems.push(`${tab.loaded}: ${r.url()} did not load (${r.failure().errorText})`));
    }
    const load = (tab, url, name) => { tab.loaded = name; return tab.goto(url, { waitUntil: "load" }); };
    // Runs work(tab, item) on every item, each tab taking the next one.
    async function share(items, work) {
      let next = 0;
      await Promise.all(tabs.map(async (tab) => { while (next < items.length) await work(tab, items[next++]); }));
    }

    // axe-core runs without fetching the stylesheets itself (preload), which
    // file:// forbids and which would show as the page's console errors.
    async function axe(tab, where) {
      if (!(await tab.evaluate(() => typeof window.axe !== "undefined"))) await tab.addScriptTag({ path: axeSource });
      const violations = await tab.evaluate(async () =>
        (await window.axe.run(document, { resultTypes: ["violations"], preload: false })).violations.map(
          (v) => `${v.id} (${v.impact}): ${v.help}, at ${v.nodes.slice(0, 3).map((n) => n.target.join(" ")).join("; ")}`));
      for (const v of violations) problems.push(`${where}: axe: ${v}`);
    }

    const files = fs.readdirSync(docs).filter((f) => f.endsWith(".html")).sort();
    const seen = new Map();  // page file -> its ids
    const members = [];
    const links = [];
    await share(files, async (tab, file) => {
      await load(tab, pathToFileURL(path.join(docs, file)).href, file);
      // The first width is checked in full; the others only for their layout,
      // the page laid out again at that width.
      for (const width of widths) {
        await tab.setViewportSize({ width, height: 900 });
        const s = await tab.evaluate(survey);
        for (const w of s.wide) problems.push(`${file} at ${width} px: ${w}`);
        if (s.barLines !== 1) problems.push(`${file} at ${width} px: the navigation bar takes ${s.barLines} lines`);
        if (width === widths[0]) {
          for (const p of s.pictures) problems.push(`${file}: ${p}`);
          seen.set(file, new Set(s.ids));
          for (const m of s.members) members.push({ file, id: m });
          for (const l of s.links) links.push({ file, href: l });
          await axe(tab, file);
        }
        if (shots) await tab.screenshot({ path: path.join(shots, `${file.replace(/\.html$/, "")}-${width}.png`) });
      }
      await tab.setViewportSize({ width: widths[0], height: 900 });
    });

    // Links stay in the folder and find their anchor.
    for (const { file, href } of links) {
      const url = new URL(href);
      if (url.protocol !== "file:") { problems.push(`${file} links out of the folder, to ${href}`); continue; }
      const target = fileURLToPath(url);
      const name = path.relative(docs, target);
      if (!fs.existsSync(target)) { problems.push(`${file} links to ${name}, which is not there`); continue; }
      const anchor = decodeURIComponent(url.hash.slice(1));
      if (anchor && !(seen.get(name) || new Set()).has(anchor)) problems.push(`${file} links to ${name}#${anchor}, which is not there`);
    }

    const pagesDone = Date.now();
    // Every member is found by its name, its own row first.
    const search = (q) => `${pathToFileURL(path.join(docs, "search.html")).href}?q=${encodeURIComponent(q)}`;
    const results = (tab) => tab.$$eval("#results li > a", (as) => as.map((a) => ({ href: a.getAttribute("href"), text: a.textContent })));
    await share(members, async (tab, { file, id }) => {
      await load(tab, search(id), `search.html?q=${id}`);
      const found = await results(tab);
      if (!found.some((r) => r.href === `${file}#${id}`)) problems.push(`searching for ${id} does not list ${file}#${id}`);
      else if (found[0].text !== id) problems.push(`searching for ${id} lists ${found[0].href} first, not a member named ${id}`);
    });
    const tab = tabs[0];
    await load(tab, search("zqxj"), "search.html?q=zqxj");
    if ((await results(tab)).length) problems.push("searching for a word that no page holds lists results");
    await load(tab, search("Caption"), "search.html?q=Caption");
    await axe(tab, "search.html?q=Caption");
    if (shots) await tab.screenshot({ path: path.join(shots, "search-Caption-1280.png") });

    const seconds = (from, to = Date.now()) => ((to - from) / 1000).toFixed(1);
    if (problems.length) {
      console.error(problems.map((p) => `browser_check: ${p}`).join("\n"));
      process.exitCode = 1;
    } else {
      console.log(`browser_check: ${files.length} pages at ${widths.join(" and ")} px, ${links.length} links, ` +
                  `${members.length} members found by search, no axe violation, in ${seconds(started)} s ` +
                  `(the pages ${seconds(started, pagesDone)} s, the searches ${seconds(pagesDone)} s)`);
    }
  } finally {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

main().catch((e) => { console.error(`browser_check: ${e.stack || e}`); process.exitCode = 1; });
