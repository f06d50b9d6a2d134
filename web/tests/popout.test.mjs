// "Keep on top": the entry line and the result line popped out into a small window of their
// own that stays above the others (Document Picture-in-Picture), calculating there with the
// page's colours and keys, and back in the page when it closes.
import {describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {mkdirSync} from 'node:fs';
import {join} from 'node:path';
import {openPage, shotFolder, useSiteAndBrowser} from './harness.mjs';

const shared = useSiteAndBrowser(async () => mkdirSync(shotFolder, {recursive: true}));

// Clicks the button (a user's gesture, as the browser requires) and returns the small window
// as a page to type into.
async function popOut(page) {
  const opened = shared.chromium.browser.waitForTarget(
      (target) => target.opener() === page.target() && target.url() === 'about:blank',
      {timeout: 5000});
  await page.click('#keep-on-top');
  const onTop = await (await opened).asPage();
  await onTop.waitForSelector('#ComboBox1');
  return onTop;
}

async function typeAndEnter(onTop, text) {
  await onTop.$eval('#ComboBox1', (entry) => entry.select());
  await onTop.keyboard.type(text);
  await onTop.keyboard.press('Enter');
  return onTop.$eval('#Edit1', (line) => ({text: line.value, colour: getComputedStyle(line).color}));
}

// The page's own red for errors in its scheme.
const shownError = (page) => page.evaluate(() => {
  const probe = document.createElement('span');
  probe.style.color = 'var(--error)';
  document.body.append(probe);
  const shown = getComputedStyle(probe).color;
  probe.remove();
  return shown;
});

const inPage = (page) => page.evaluate(() => ({
  lines: document.getElementById('lines')?.ownerDocument === document,
  note: !document.getElementById('on-top-note').hidden,
  focus: document.activeElement.id,
}));

describe('keep on top', () => {
  for (const scheme of ['light', 'dark']) {
    test(`${scheme}: opens on a click, calculates, errors in red, the lines come back on Escape`,
         async () => {
      const {page, context, errors} = await openPage(shared.chromium.browser, shared.site.url,
                                                     {scheme});
      const pageColours = await page.$eval('#Edit1', (line) => getComputedStyle(line).backgroundColor);
      if (scheme === 'light') assert.equal(await shownError(page), 'rgb(235, 0, 0)');
      const onTop = await popOut(page);
      assert.deepEqual(await inPage(page), {lines: false, note: true, focus: 'keep-on-top'});
      const size = await onTop.evaluate(() => [innerWidth, innerHeight]);
      assert.ok(size[0] >= 290 && size[0] <= 340 && size[1] >= 100 && size[1] <= 180, `${size}`);
      assert.deepEqual(await typeAndEnter(onTop, '6*7'),
                       {text: '42', colour: scheme === 'light' ? 'rgb(0, 0, 0)' : 'rgb(236, 236, 236)'});
      const error = await typeAndEnter(onTop, '(1');
      assert.deepEqual(error, {text: 'Err parentheses', colour: await shownError(page)});
      // A fault's box opens in the small window, and OK returns to its entry line.
      await typeAndEnter(onTop, '1e4000*1e4000');
      assert.match(await onTop.$eval('#fault[open]', (box) => box.textContent),
                   /Überlauf bei Fließkommaoperation\./);
      await onTop.keyboard.press('Enter');
      assert.deepEqual(await onTop.evaluate(() => [document.getElementById('fault')?.open,
                                                   document.activeElement.id]),
                       [false, 'ComboBox1']);
      // The page's scheme, not the system's, which the small window would follow by itself.
      assert.equal(await onTop.$eval('#Edit1', (line) => getComputedStyle(line).backgroundColor),
                   pageColours);
      await onTop.screenshot({path: join(shotFolder, `keep-on-top-${scheme}.png`)});
      // F4 opens the history there; Escape closes the list first, then the window.
      await onTop.keyboard.press('F4');
      assert.equal(await onTop.$eval('#ComboBox1-list', (list) => list.hidden), false);
      await onTop.keyboard.press('Escape');
      assert.equal(await onTop.$eval('#ComboBox1-list', (list) => list.hidden), true);
      const closed = new Promise((done) => onTop.once('close', done));
      // The window may go before the key's dispatch is acknowledged: its closing is the answer.
      await onTop.keyboard.down('Escape').catch(() => {});
      await closed;
      await page.waitForFunction(() => document.getElementById('lines')?.ownerDocument === document);
      assert.deepEqual(await inPage(page), {lines: true, note: false, focus: 'ComboBox1'});
      assert.equal(await page.$eval('#Edit1', (line) => line.value), 'Err parentheses');
      assert.deepEqual(errors, []);
      await context.close();
    });
  }

  test('hidden where the browser has no such windows', async () => {
    const {page, context} = await openPage(shared.chromium.browser, shared.site.url, {
      beforeLoad: (p) => p.evaluateOnNewDocument(() => { delete window.documentPictureInPicture; }),
    });
    assert.equal(await page.$eval('#keep-on-top', (button) => button.hidden), true);
    await context.close();
  });
});
