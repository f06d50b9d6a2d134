// What every page test needs: the built page served on 127.0.0.1 by a server the test can stop,
// Debian's Chromium started headless through puppeteer-core, and a page to drive the way a
// user does (type, press Enter, read the result line).
import {createServer} from 'node:http';
import {after, before} from 'node:test';
import {existsSync, readFileSync, statSync} from 'node:fs';
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {execFileSync} from 'node:child_process';
import {extname, join, normalize, resolve} from 'node:path';
import puppeteer from 'puppeteer-core';

const here = new URL('.', import.meta.url).pathname;
export const siteFolder = resolve(process.env.VELKARO_SITE || join(here, '../../build-wasm/web/site'));
export const shotFolder = resolve(process.env.VELKARO_SHOTS || join(siteFolder, '../screenshots'));

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.wasm': 'application/wasm', '.svg': 'image/svg+xml',
  '.png': 'image/png', '.webmanifest': 'application/manifest+json',
};

// A static server of the site folder (or another), as python3 -m http.server serves it: a
// Last-Modified from the file's time, 304 for an unchanged file, and no Cache-Control, so the
// browser's HTTP cache keeps files by its own guess as it does behind a plain static host.
// `folder` may be changed while it runs (a new version of the page); `port` reuses an address.
export async function serveSite({folder = siteFolder, port = 0} = {}) {
  if (!existsSync(join(folder, 'index.html'))) {
    throw new Error(`no page in ${folder}: build it first (scripts/test-web.sh)`);
  }
  const served = {folder};
  const server = createServer((request, response) => {
    const root = served.folder;
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    let file = join(root, path);
    if (!file.startsWith(root)) file = root;
    if (existsSync(file) && statSync(file).isDirectory()) file = join(file, 'index.html');
    if (!existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    const modified = new Date(Math.floor(statSync(file).mtimeMs / 1000) * 1000);
    const since = Date.parse(request.headers['if-modified-since'] || '');
    if (!Number.isNaN(since) && modified.getTime() <= since) {
      response.writeHead(304).end();
      return;
    }
    response.writeHead(200, {'Content-Type': kTypes[extname(file)] || 'application/octet-stream',
                             'Last-Modified': modified.toUTCString()});
    response.end(readFileSync(file));
  });
  const sockets = new Set();
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });
  await new Promise((done) => server.listen(port, '127.0.0.1', done));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    port: server.address().port,
    served,
    // Safe to call again: a test stops its server in the middle and once more when it ends.
    async stop() {
      for (const socket of sockets) socket.destroy();
      if (server.listening) await new Promise((done) => server.close(done));
    },
  };
}

// The browser: VELKARO_CHROMIUM, or chromium on PATH; never one downloaded for the tests.
function browserPath() {
  if (process.env.VELKARO_CHROMIUM) return process.env.VELKARO_CHROMIUM;
  try {
    return execFileSync('sh', ['-c', 'command -v chromium'], {encoding: 'utf8'}).trim();
  } catch (error) {
    throw new Error('no chromium on PATH: install it (scripts/install-deps.sh) or set VELKARO_CHROMIUM');
  }
}

export async function startBrowser() {
  const profile = mkdtempSync(join(tmpdir(), 'velkaro2-chromium-'));
  const args = [
    '--headless=new', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`,
  ];
  // The sandbox cannot start as root (CI); a user keeps it.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: browserPath(), args, headless: true, defaultViewport: null,
                                          userDataDir: profile});
  return {
    browser,
    async close() {
      await browser.close();
      rmSync(profile, {recursive: true, force: true});
    },
  };
}

// A page of its own (a fresh browser context: its own storage and service workers), in a
// locale and colour scheme, at a width; loaded and ready for typing (or in the `ready` state
// given, "failed" for a page whose engine did not start). beforeLoad(page) runs before the
// page is opened (scripts to run first, requests to intercept).
export async function openPage(browser, url, {locale = 'en-US', scheme = 'light', width = 1024,
                                              height = 600, context, ready = 'true',
                                              beforeLoad} = {}) {
  const ownContext = context || await browser.createBrowserContext();
  const page = await ownContext.newPage();
  const session = await page.createCDPSession();
  await session.send('Emulation.setLocaleOverride', {locale});
  await page.emulateMediaFeatures([{name: 'prefers-color-scheme', value: scheme}]);
  await page.setViewport({width, height});
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await beforeLoad?.(page);
  await page.goto(url, {waitUntil: 'load'});
  await page.waitForSelector(`body[data-ready="${ready}"]`);
  return {page, context: ownContext, errors};
}

// Types a whole new entry line and presses Enter; the result line's text and colour after.
export async function enter(page, text) {
  await page.click('#ComboBox1', {clickCount: 3});
  await page.$eval('#ComboBox1', (entry) => entry.select());
  if (text === '') await page.keyboard.press('Backspace');
  else await page.keyboard.type(text);
  await page.keyboard.press('Enter');
  return resultLine(page);
}

export function resultLine(page) {
  return page.$eval('#Edit1', (line) => ({text: line.value, colour: line.dataset.colour,
                                         shown: getComputedStyle(line).color}));
}

export async function choose(page, name, value) {
  await page.click(`input[name="${name}"][value="${value}"]`);
}

export async function setDigits(page, text) {
  await page.click('#ResultDigits', {clickCount: 3});
  await page.$eval('#ResultDigits', (box) => box.select());
  await page.keyboard.press('Backspace');
  if (text !== '') await page.keyboard.type(text);
}

// The page served and a browser started before a file's tests (then the file's own setUp, in the
// same hook: the runner does not wait for one root hook before the next), and both stopped after
// them; the object's site and chromium are there from setUp on.
export function useSiteAndBrowser(setUp = async () => {}) {
  const shared = {site: null, chromium: null};
  before(async () => {
    shared.site = await serveSite();
    shared.chromium = await startBrowser();
    await setUp();
  });
  after(async () => {
    await shared.chromium?.close();
    await shared.site?.stop();
  });
  return shared;
}
