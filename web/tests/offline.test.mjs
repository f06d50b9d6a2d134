// Offline: after one visit the service worker has every file of the page, so a reload with the
// server gone, or with the browser offline, still calculates.
import {after, before, describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {enter, openPage, serveSite, startBrowser} from './harness.mjs';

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
  await opened.page.evaluate(() => caches.open('velkaro2-page').then((c) => c.match('velkaro.wasm')))
    .then((stored) => assert.ok(stored !== undefined));
  return opened;
}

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
});
