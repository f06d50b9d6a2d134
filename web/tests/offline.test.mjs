// Offline and updates: after one visit the service worker has every file of the page, so a
// reload with the server gone, offline, or behind a server that never answers still
// calculates; it stores the page's own files and nothing else, and a new version arrives
// whole, after a note, never mixed with the old one.
import {after, before, describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {cpSync, mkdtempSync, readdirSync, readFileSync, rmSync, utimesSync, writeFileSync}
  from 'node:fs';
import {createServer} from 'node:net';
import {tmpdir} from 'node:os';
import {join, relative} from 'node:path';
import {enter, openPage, serveSite, siteFolder, startBrowser} from './harness.mjs';

let chromium;
before(async () => {
  chromium = await startBrowser();
});
after(async () => {
  await chromium?.close();
});

// The first visit, until the worker controls the page and has stored the files.
async function visitOnce(url) {
  const opened = await openPage(chromium.browser, url);
  await opened.page.waitForFunction(() => navigator.serviceWorker.controller !== null,
                                    {timeout: 15000});
  const stored = await opened.page.evaluate(() => caches.match('velkaro.wasm').then(Boolean));
  assert.ok(stored);
  return opened;
}

// Every file of the folder, as paths below it.
function filesOf(folder) {
  return readdirSync(folder, {recursive: true, withFileTypes: true})
      .filter((entry) => entry.isFile())
      .map((entry) => relative(folder, join(entry.parentPath ?? entry.path, entry.name)));
}

// What the page's origin has stored: each cache's name and the paths of its requests.
const storedCaches = (page) => page.evaluate(async () => {
  const stored = {};
  for (const name of await caches.keys()) {
    const cache = await caches.open(name);
    stored[name] = (await cache.keys()).map((r) => new URL(r.url).pathname + new URL(r.url).search)
                                       .sort();
  }
  return stored;
});

async function reloadAndCalculate(page) {
  await page.reload({waitUntil: 'load'});
  await page.waitForSelector('body[data-ready="true"]');
  return enter(page, '2^0.5');
}

describe('offline', () => {
  test('a reload with the server stopped still works, history included', async () => {
    const site = await serveSite();
    try {
      const {page} = await visitOnce(site.url);
      await enter(page, '6*7');
      await site.stop();
      const line = await reloadAndCalculate(page);
      assert.deepEqual([line.text, line.colour], ['1.41421356237309505', 'black']);
      const items = await page.$$eval('#ComboBox1-list li', (li) => li.map((i) => i.textContent));
      assert.deepEqual(items, ['2^0.5', '6*7']);
    } finally {
      await site.stop();
    }
  });

  test('a reload with the browser offline still works', async () => {
    const site = await serveSite();
    try {
      const {page} = await visitOnce(site.url);
      await page.setOfflineMode(true);
      const line = await reloadAndCalculate(page);
      assert.equal(line.text, '1.41421356237309505');
    } finally {
      await site.stop();
    }
  });

  test('without the worker the reload fails, so the tests above test it', async () => {
    const site = await serveSite();
    try {
      const {page} = await openPage(chromium.browser, site.url);
      await page.evaluate(async () => {
        for (const r of await navigator.serviceWorker.getRegistrations()) await r.unregister();
      });
      await site.stop();
      await page.reload({waitUntil: 'load'}).catch(() => {});  // Chromium's error page
      assert.equal(await page.$('body[data-ready="true"]'), null);
    } finally {
      await site.stop();
    }
  });

  test('a server that accepts and never answers: a new tab still works at once', async () => {
    const site = await serveSite();
    const held = [];
    let silent;
    try {
      const {page, context} = await visitOnce(site.url);
      // The browser's HTTP cache emptied, as days later: only the worker's copies are left.
      await (await page.createCDPSession()).send('Network.clearBrowserCache');
      await site.stop();
      silent = createServer((socket) => held.push(socket));  // reads nothing, answers nothing
      await new Promise((done) => silent.listen(site.port, '127.0.0.1', done));
      const tab = await context.newPage();
      await tab.goto(site.url, {waitUntil: 'load', timeout: 8000});
      await tab.waitForSelector('body[data-ready="true"]', {timeout: 8000});
      assert.equal((await enter(tab, '6*7')).text, '42');
    } finally {
      for (const socket of held) socket.destroy();
      await new Promise((done) => (silent ? silent.close(done) : done()));
      await site.stop();
    }
  });
});

describe('a file missing from the worker\'s cache', () => {
  test('behind a server that never answers: given up after a few seconds, the page says so',
       async () => {
    const site = await serveSite();
    const held = [];
    let silent;
    try {
      const {page, context} = await visitOnce(site.url);
      await page.evaluate(async () => {
        for (const name of await caches.keys()) await (await caches.open(name)).delete('velkaro.wasm');
      });
      await (await page.createCDPSession()).send('Network.clearBrowserCache');
      await site.stop();
      silent = createServer((socket) => held.push(socket));
      await new Promise((done) => silent.listen(site.port, '127.0.0.1', done));
      const tab = await context.newPage();
      const started = Date.now();
      await tab.goto(site.url, {waitUntil: 'domcontentloaded', timeout: 15000});
      await tab.waitForSelector('body[data-ready="failed"]', {timeout: 15000});
      const waited = Date.now() - started;
      assert.ok(waited >= 3000, `gave up after ${waited} ms, before the time limit`);
      assert.equal(await tab.$eval('#Edit1', (line) => line.value), 'Velkaro 2 cannot start here');
    } finally {
      for (const socket of held) socket.destroy();
      await new Promise((done) => (silent ? silent.close(done) : done()));
      await site.stop();
    }
  });
});

describe('what the worker stores', () => {
  test('exactly the page\'s own files, each once, and nothing it was not asked to keep', async () => {
    const site = await serveSite();
    try {
      const {page} = await visitOnce(site.url);
      await page.evaluate(async () => {
        // Another app's data on the same host, a file asked for with query strings, a miss.
        for (const url of ['/other-app/data.json?token=1', 'app.js?1', 'app.js?2',
                           'velkaro.wasm?v=3', 'no-such-file.txt', 'index.html']) {
          await fetch(url).catch(() => {});
        }
      });
      const stored = await storedCaches(page);
      const names = Object.keys(stored);
      assert.equal(names.length, 1, `caches ${names}`);
      assert.match(names[0], /^velkaro2-[0-9a-f]{16}$/);
      const pageFiles = filesOf(siteFolder).filter((file) => file !== 'service-worker.js')
          .map((file) => (file === 'index.html' ? '/' : `/${file}`)).sort();
      assert.deepEqual(stored[names[0]], pageFiles);
    } finally {
      await site.stop();
    }
  });
});

describe('a new version', () => {
  // Version 1 as built, its files a day old, so that the browser's HTTP cache counts them as
  // fresh for hours (as behind python3 -m http.server); version 2 marks its page and its script
  // and has a worker of its own, as a build of changed files does.
  function twoVersions() {
    const top = mkdtempSync(join(tmpdir(), 'velkaro2-versions-'));
    const [first, second] = [join(top, '1'), join(top, '2')];
    cpSync(siteFolder, first, {recursive: true});
    const dayAgo = Date.now() / 1000 - 86400;
    for (const file of filesOf(first)) utimesSync(join(first, file), dayAgo, dayAgo);
    cpSync(siteFolder, second, {recursive: true});
    const edit = (file, change) =>
      writeFileSync(join(second, file), change(readFileSync(join(second, file), 'utf8')));
    edit('index.html', (text) => text.replace('<title>', '<meta name="build" content="2"><title>'));
    edit('app.js', (text) => `${text}\ndocument.documentElement.dataset.build = '2';\n`);
    edit('service-worker.js', (text) => text.replace(/const kVersion = '[^']*'/,
                                                      "const kVersion = '2222222222222222'"));
    return {top, first, second};
  }
  // The version of the page's document and of the script that runs in it: 1 or 2 each.
  const versions = (page) => page.evaluate(() => [
    document.querySelector('meta[name="build"]')?.content ?? '1',
    document.documentElement.dataset.build ?? '1',
  ]);

  test('served while a tab is open: the old one whole until the note\'s reload, then the new one whole',
       async () => {
    const {top, first, second} = twoVersions();
    const site = await serveSite({folder: first});
    try {
      const {page, context} = await visitOnce(site.url);
      await enter(page, '6*7');
      site.served.folder = second;
      await page.reload({waitUntil: 'load'});
      await page.waitForSelector('body[data-ready="true"]');
      assert.deepEqual(await versions(page), ['1', '1']);
      await page.waitForSelector('#update-note:not([hidden])', {timeout: 15000});
      await Promise.all([page.waitForNavigation({waitUntil: 'load'}), page.click('#update-reload')]);
      await page.waitForSelector('body[data-ready="true"]');
      assert.deepEqual(await versions(page), ['2', '2']);
      assert.deepEqual(Object.keys(await storedCaches(page)), ['velkaro2-2222222222222222']);
      assert.equal((await enter(page, '2^10')).text, '1024');
      const tab = await context.newPage();
      await tab.goto(site.url, {waitUntil: 'load'});
      await tab.waitForSelector('body[data-ready="true"]');
      assert.deepEqual(await versions(tab), ['2', '2']);
      assert.equal(await tab.$eval('#update-note', (note) => note.hidden), true);
    } finally {
      await site.stop();
      rmSync(top, {recursive: true, force: true});
    }
  });
});
