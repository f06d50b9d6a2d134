// The history: what enters it (by the display library's rule), the list under the entry line
// and its keys, and the list kept in the browser's storage from one visit to the next.
import {describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {enter, openPage, resultLine, useSiteAndBrowser} from './harness.mjs';

const shared = useSiteAndBrowser();

const listItems = (page) => page.$$eval('#ComboBox1-list li', (items) => items.map((i) => i.textContent));
const listShown = (page) => page.$eval('#ComboBox1-list', (list) => !list.hidden);
const entryText = (page) => page.$eval('#ComboBox1', (entry) => entry.value);
// The page's stored history, read, written, cleared or waited for as another tab would: one
// record of its database. A read-write transaction starts only after those the page began
// before it have ended, so "wait" waits for the page's saves in progress; where the page has no
// database there is nothing to wait for.
const overRecord = (page, operation, record) => page.evaluate((operation, record) => {
  let database;
  try {
    database = window.indexedDB;
  } catch (error) {
    return null;
  }
  if (!database) return null;
  return new Promise((resolve, reject) => {
    const opening = database.open('velkaro2', 1);
    opening.onupgradeneeded = () => opening.result.createObjectStore('history');
    opening.onerror = () => reject(opening.error);
    opening.onsuccess = () => {
      const mode = operation === 'read' ? 'readonly' : 'readwrite';
      const transaction = opening.result.transaction('history', mode);
      const store = transaction.objectStore('history');
      let value;
      if (operation === 'read') store.get('items').onsuccess = (e) => { value = e.target.result; };
      if (operation === 'write') store.put(record, 'items');
      if (operation === 'clear') store.clear();
      if (operation === 'wait') store.get('items');
      transaction.oncomplete = () => { opening.result.close(); resolve(value); };
      transaction.onabort = () => reject(transaction.error);
    };
  });
}, operation, record);
const storedHistory = (page) => overRecord(page, 'read');
const storeHistory = (page, record) => overRecord(page, 'write', record);
const savedAll = (page) => overRecord(page, 'wait');
const highlighted = (page) =>
  page.$$eval('#ComboBox1-list li', (items) => items.findIndex((i) => i.ariaSelected === 'true'));

describe('what enters the history', () => {
  test('successes only, the newest on top, no case-insensitive duplicates', async () => {
    const {page, context} = await openPage(shared.chromium.browser, shared.site.url);
    for (const entry of ['1+1', '(1', 'sin(30)', '  2*3  ', 'SIN(30)', '1/0', '1+1']) {
      await enter(page, entry);
    }
    assert.deepEqual(await listItems(page), ['2*3', 'sin(30)', '1+1']);
    await context.close();
  });

  test('36 items at most: the 37th addition pushes the oldest out', async () => {
    const {page, context} = await openPage(shared.chromium.browser, shared.site.url);
    for (let i = 1; i <= 37; ++i) await enter(page, `${i}+0`);
    const items = await listItems(page);
    assert.equal(items.length, 36);
    assert.deepEqual([items[0], items[35]], ['37+0', '2+0']);
    await context.close();
  });
});

describe('kept between visits', () => {
  test('the list comes back after a reload, and keeps growing from there', async () => {
    const {page, context} = await openPage(shared.chromium.browser, shared.site.url);
    await enter(page, '6*7');
    await enter(page, '2^10');
    await page.reload({waitUntil: 'load'});
    await page.waitForSelector('body[data-ready="true"]');
    assert.deepEqual(await listItems(page), ['2^10', '6*7']);
    await enter(page, '6*7');  // a duplicate: the list stays as it is
    await enter(page, '99');
    await page.reload({waitUntil: 'load'});
    await page.waitForSelector('body[data-ready="true"]');
    assert.deepEqual(await listItems(page), ['99', '2^10', '6*7']);
    await context.close();
  });

  test('an addition is saved onto what another tab saved meanwhile', async () => {
    const {page, context} = await openPage(shared.chromium.browser, shared.site.url);
    await enter(page, '1+1');
    // What another tab's save leaves in the storage, unannounced.
    await savedAll(page);
    await storeHistory(page, ['9*9', '1+1']);
    await enter(page, '2+2');
    await enter(page, '9*9');  // already there, from the other tab
    await savedAll(page);
    const stored = await storedHistory(page);
    assert.deepEqual(stored, ['2+2', '9*9', '1+1']);
    assert.deepEqual(await listItems(page), ['2+2', '9*9', '1+1']);
    await context.close();
  });

  test('two tabs see each other\'s additions', async () => {
    const first = await openPage(shared.chromium.browser, shared.site.url);
    const second = await openPage(shared.chromium.browser, shared.site.url, {context: first.context});
    await first.page.bringToFront();
    await enter(first.page, '3*3');
    await second.page.bringToFront();
    await enter(second.page, '4*4');
    await first.page.bringToFront();
    await first.page.waitForFunction(
        () => document.querySelectorAll('#ComboBox1-list li').length === 2, {timeout: 2000});
    assert.deepEqual(await listItems(first.page), ['4*4', '3*3']);
    assert.deepEqual(await listItems(second.page), ['4*4', '3*3']);
    await first.context.close();
  });

  test('an addition is merged once: storage cleared between two Enters keeps only the second',
       async () => {
    const {page, context} = await openPage(shared.chromium.browser, shared.site.url);
    await enter(page, '1+1');
    await savedAll(page);
    await overRecord(page, 'clear');
    await enter(page, '2+2');
    await savedAll(page);
    const stored = await storedHistory(page);
    assert.deepEqual(stored, ['2+2']);
    await context.close();
  });

  test('two tabs pressing Enter at the same moment lose nothing', async () => {
    const first = await openPage(shared.chromium.browser, shared.site.url);
    const second = await openPage(shared.chromium.browser, shared.site.url, {context: first.context});
    // Fifteen Enters in each tab, no pause between them, both tabs at once.
    const press = (page, tab) => page.evaluate(async (tab) => {
      const entry = document.getElementById('ComboBox1');
      for (let i = 0; i < 15; ++i) {
        entry.value = `${tab}00+${i}`;
        entry.dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter', bubbles: true}));
        await new Promise((done) => setTimeout(done, 0));
      }
    }, tab);
    await Promise.all([press(first.page, 1), press(second.page, 2)]);
    await Promise.all([savedAll(first.page), savedAll(second.page)]);
    const want = [1, 2].flatMap((tab) => [...Array(15).keys()].map((i) => `${tab}00+${i}`)).sort();
    assert.deepEqual([...await storedHistory(first.page)].sort(), want);
    await first.context.close();
  });

  test('items longer than the window ever writes are dropped at load, the rest kept', async () => {
    const {page, context} = await openPage(shared.chromium.browser, shared.site.url);
    const longest = `1${'+0'.repeat(126)}`;  // 253 characters, as the window writes at most
    await storeHistory(page, ['1+1', `${longest}+`, longest, 'x'.repeat(5 << 20), '2+2']);
    await page.reload({waitUntil: 'load'});
    await page.waitForSelector('body[data-ready="true"]');
    assert.deepEqual(await listItems(page), ['1+1', longest, '2+2']);
    assert.equal((await enter(page, '3*3')).text, '9');
    await context.close();
  });

  test('the list an earlier version kept in localStorage is taken over once', async () => {
    const {page, context} = await openPage(shared.chromium.browser, shared.site.url);
    await page.evaluate(() => localStorage.setItem('velkaro2.history', '["2+2","1+1"]'));
    await overRecord(page, 'clear');
    await page.reload({waitUntil: 'load'});
    await page.waitForSelector('body[data-ready="true"]');
    assert.deepEqual(await listItems(page), ['2+2', '1+1']);
    await enter(page, '3+3');
    await savedAll(page);
    assert.deepEqual(await storedHistory(page), ['3+3', '2+2', '1+1']);
    assert.equal(await page.evaluate(() => localStorage.getItem('velkaro2.history')), null);
    await context.close();
  });

  test('unreadable storage is an empty history, not a broken page', async () => {
    const {page, context} = await openPage(shared.chromium.browser, shared.site.url);
    await storeHistory(page, '{not a list');
    await page.reload({waitUntil: 'load'});
    await page.waitForSelector('body[data-ready="true"]');
    assert.deepEqual(await listItems(page), []);
    assert.equal((await enter(page, '1+2')).text, '3');
    assert.deepEqual(await listItems(page), ['1+2']);
    await context.close();
  });
});

describe('when the storage cannot keep the history', () => {
  // Run before the page's own scripts, each takes the storage away in one of the ways browsers
  // do.
  // clang-format off
  const failures = [
    ['full',              () => {
      // Accepted, then failing as the browser commits it (a quota reached).
      const put = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function (...args) {
        const request = put.apply(this, args);
        request.addEventListener('success', () => this.transaction.abort());
        return request;
      };
    }],
    ['writing refused',   () => {
      IDBObjectStore.prototype.put = () => { throw new DOMException('refused', 'QuotaExceededError'); };
    }],
    ['blocked',           () => {
      Object.defineProperty(window, 'indexedDB',
                            {get() { throw new DOMException('blocked', 'SecurityError'); }});
    }],
    ['missing',           () => { Object.defineProperty(window, 'indexedDB', {value: null}); }],
  ];
  // clang-format on
  for (const [name, takeAway] of failures) {
    test(`${name}: every entry stays in the list while the page is open, and a line says so`,
         async () => {
      const {page, context, errors} = await openPage(shared.chromium.browser, shared.site.url, {
        beforeLoad: (p) => p.evaluateOnNewDocument(takeAway),
      });
      for (const entry of ['1+1', '2+2', '3+3']) await enter(page, entry);
      await savedAll(page);
      assert.deepEqual(await listItems(page), ['3+3', '2+2', '1+1']);
      await enter(page, '4+4');
      await savedAll(page);
      assert.deepEqual(await listItems(page), ['4+4', '3+3', '2+2', '1+1']);
      assert.equal(await page.$eval('#storage-note', (note) => note.hidden), false);
      assert.deepEqual(errors, []);
      await context.close();
    });
  }
});

describe('the list and its keys', () => {
  // A page whose list is 3+3, 2+2, 1+1, with the result line showing 4 and the entry "2+2".
  async function pageWithList() {
    const opened = await openPage(shared.chromium.browser, shared.site.url);
    for (const entry of ['1+1', '2+2', '3+3', '2+2']) await enter(opened.page, entry);
    assert.deepEqual(await listItems(opened.page), ['3+3', '2+2', '1+1']);
    return opened;
  }
  async function typeOver(page, text) {
    await page.$eval('#ComboBox1', (entry) => entry.select());
    await page.keyboard.type(text);
  }

  for (const [name, press] of [['F4', ['F4']], ['Alt+Down', ['Alt', 'ArrowDown']]]) {
    test(`${name} opens the list on the item equal to the entry and closes it again`, async () => {
      const {page, context} = await pageWithList();
      const chord = async () => {
        for (const key of press) await page.keyboard.down(key);
        for (const key of [...press].reverse()) await page.keyboard.up(key);
      };
      await chord();
      assert.equal(await listShown(page), true);
      assert.equal(await highlighted(page), 1);
      await chord();
      assert.equal(await listShown(page), false);
      await context.close();
    });
  }

  test('Enter in the open list evaluates the item moved to', async () => {
    const {page, context} = await pageWithList();
    await typeOver(page, '7');
    await page.keyboard.press('F4');
    assert.equal(await highlighted(page), -1);  // "7" is no item
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    assert.equal(await listShown(page), false);
    assert.equal(await entryText(page), '1+1');
    assert.deepEqual(await resultLine(page).then((l) => [l.text, l.colour]), ['2', 'black']);
    assert.deepEqual(await listItems(page), ['3+3', '2+2', '1+1']);
    await context.close();
  });

  test('Enter in the open list with no item moved to evaluates the typed text', async () => {
    const {page, context} = await pageWithList();
    await typeOver(page, '5*5');
    await page.keyboard.press('F4');
    await page.keyboard.press('Enter');
    assert.equal((await resultLine(page)).text, '25');
    assert.deepEqual(await listItems(page), ['5*5', '3+3', '2+2', '1+1']);
    await context.close();
  });

  test('Down past the last item of the open list stays on it', async () => {
    const {page, context} = await pageWithList();
    await page.keyboard.press('F4');
    for (let i = 0; i < 5; ++i) await page.keyboard.press('ArrowDown');
    assert.equal(await highlighted(page), 2);
    await page.keyboard.press('ArrowUp');
    assert.equal(await highlighted(page), 1);
    await context.close();
  });

  test('Up and Down in the closed line step through the items; the result goes grey', async () => {
    const {page, context} = await pageWithList();
    await page.keyboard.press('ArrowDown');
    assert.equal(await entryText(page), '3+3');
    assert.deepEqual(await resultLine(page).then((l) => [l.text, l.colour]), ['4', 'grey']);
    await page.keyboard.press('ArrowDown');
    assert.equal(await entryText(page), '2+2');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');  // stays on the last item
    assert.equal(await entryText(page), '1+1');
    await page.keyboard.press('ArrowUp');
    assert.equal(await entryText(page), '2+2');
    await context.close();
  });

  test('a click on an item takes it into the entry line without evaluating it', async () => {
    const {page, context} = await pageWithList();
    await page.click('#ComboBox1-open');
    assert.equal(await listShown(page), true);
    await page.click('#ComboBox1-item-2');
    assert.equal(await listShown(page), false);
    assert.equal(await entryText(page), '1+1');
    assert.deepEqual(await resultLine(page).then((l) => [l.text, l.colour]), ['4', 'grey']);
    await context.close();
  });
});
