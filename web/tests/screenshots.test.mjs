// The page at a phone's width and a desktop's, light and dark: saved as PNG for a look, with
// what a look could miss checked here: nothing wider than the phone's screen, and the result
// line's black, red and grey readable on its background in both schemes.
import {describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {mkdirSync} from 'node:fs';
import {join} from 'node:path';
import {enter, openPage, shotFolder, useSiteAndBrowser} from './harness.mjs';

const shared = useSiteAndBrowser(async () => {
  mkdirSync(shotFolder, {recursive: true});
});

// The contrast ratio of two CSS rgb() colours, 1 to 21.
function contrast(a, b) {
  const luminance = (css) => {
    const [r, g, b] = css.match(/\d+/g).slice(0, 3).map((v) => {
      const c = Number(v) / 255;
      return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (light + 0.05) / (dark + 0.05);
}

const lineColour = (page) => page.$eval('#Edit1', (line) => {
  const style = getComputedStyle(line);
  return {text: style.color, background: style.backgroundColor};
});

// clang-format off
const shots = [
  // name             width  height  scheme   what it shows last
  ['phone-light',     390,   700,    'light', 'error'],
  ['phone-dark',      390,   700,    'dark',  'list'],
  ['desktop-light',   1280,  560,    'light', 'result'],
  ['desktop-dark',    1280,  560,    'dark',  'stale'],
];
// clang-format on

describe('screenshots', () => {
  for (const [name, width, height, scheme, shown] of shots) {
    test(name, async () => {
      const {page, context} = await openPage(shared.chromium.browser, shared.site.url,
                                             {width, height, scheme, locale: 'de-DE'});
      await page.click('input[name="display"][value="3"]');
      for (const entry of ['sin(30)*4', '2^0.5', '(1']) await enter(page, entry);
      const red = await lineColour(page);
      await page.keyboard.type('+');
      const grey = await lineColour(page);
      await enter(page, '1234567.891*3');
      const black = await lineColour(page);
      assert.ok(contrast(black.text, black.background) >= 4.5, `result ${black.text}`);
      // The page is held to 4.5:1 in both schemes: red and grey darkened on white, lightened
      // in the dark.
      assert.ok(contrast(red.text, red.background) >= 4.5, `error ${red.text}`);
      assert.ok(contrast(grey.text, grey.background) >= 4.5, `stale ${grey.text}`);
      assert.ok(contrast(grey.text, grey.background) < contrast(black.text, black.background));
      assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= innerWidth),
                'nothing wider than the window');
      if (shown === 'error') await enter(page, '(2^0.5');
      if (shown === 'stale') await page.keyboard.type('/7');
      if (shown === 'list') await page.keyboard.press('F4');
      await page.screenshot({path: join(shotFolder, `${name}.png`)});
      await context.close();
    });
  }
});

describe('screenshots of what a user seldom meets', () => {
  test('an engine that cannot start, on a phone, dark', async () => {
    const {page, context} = await openPage(shared.chromium.browser, shared.site.url, {
      width: 390, height: 500, scheme: 'dark', ready: 'failed',
      beforeLoad: (p) => p.evaluateOnNewDocument(() => { delete globalThis.WebAssembly; }),
    });
    assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= innerWidth));
    await page.screenshot({path: join(shotFolder, 'no-engine-phone-dark.png')});
    await context.close();
  });

  test('the history kept only in memory, on a desktop, light', async () => {
    const {page, context} = await openPage(shared.chromium.browser, shared.site.url, {
      width: 1280, height: 400,
      beforeLoad: (p) => p.evaluateOnNewDocument(() => {
        Object.defineProperty(window, 'indexedDB', {value: null});
      }),
    });
    await enter(page, '6*7');
    await page.screenshot({path: join(shotFolder, 'memory-only-desktop-light.png')});
    await context.close();
  });
});

describe('colour scheme', () => {
  test('a change of scheme while the page is open is followed at once', async () => {
    const {page, context} = await openPage(shared.chromium.browser, shared.site.url, {scheme: 'light'});
    await enter(page, '(1');
    const light = await lineColour(page);
    assert.deepEqual(light, {text: 'rgb(235, 0, 0)', background: 'rgb(255, 255, 255)'});
    await page.emulateMediaFeatures([{name: 'prefers-color-scheme', value: 'dark'}]);
    await page.waitForFunction(() => getComputedStyle(document.getElementById('Edit1')).color !==
                               'rgb(235, 0, 0)', {timeout: 2000});
    const dark = await lineColour(page);
    assert.notEqual(dark.background, light.background);
    const ratio = contrast(dark.text, dark.background);
    assert.ok(ratio >= 4.5 && ratio < 4.7, `lightened just to 4.5:1, not ${ratio}`);
    await context.close();
  });
});
