// The grey rule of the result line against the table the window's tests read as well
// (tests/cases/grey_rule.json): every change of the entry line's text greys the result, nothing
// else does.
import {describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import {choose, enter, openPage, resultLine, useSiteAndBrowser} from './harness.mjs';

const table = JSON.parse(readFileSync(new URL('../../tests/cases/grey_rule.json', import.meta.url)));

// Each action of the table as a user takes it on the page.
const actions = {
  'typing': (page) => page.keyboard.type('+1'),
  'Backspace': (page) => page.keyboard.press('Backspace'),
  'Delete at the start': async (page) => {
    await page.keyboard.press('Home');
    await page.keyboard.press('Delete');
  },
  'paste': async (page) => {
    await page.evaluate(() => navigator.clipboard.writeText('+1'));
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyV', {commands: ['paste']});
    await page.keyboard.up('Control');
  },
  'Down': (page) => page.keyboard.press('ArrowDown'),
  'Delete at the end': async (page) => {
    await page.keyboard.press('End');
    await page.keyboard.press('Delete');
  },
  'Tab': (page) => page.keyboard.press('Tab'),
  'click on the result line': (page) => page.click('#Edit1'),
  'radio button click': (page) => choose(page, 'display', 1),
  'F1': async (page) => {
    await page.keyboard.press('F1');
    await page.waitForSelector('#help[open]');
  },
};

let page;
const shared = useSiteAndBrowser(async () => {
  ({page} = await openPage(shared.chromium.browser, shared.site.url));
  await page.browserContext().overridePermissions(shared.site.url,
                                                  ['clipboard-read', 'clipboard-sanitized-write']);
});

describe('the grey rule', () => {
  test('the table has cases', () => assert.ok(table.cases.length > 0));
  for (const {action, greys} of table.cases) {
    test(action, async () => {
      assert.ok(actions[action], `no way to take the action "${action}" on the page`);
      // A fresh page with an empty history each time.
      await page.evaluate(() => localStorage.clear());
      await page.goto(shared.site.url, {waitUntil: 'load'});
      await page.waitForSelector('body[data-ready="true"]');
      await enter(page, '1+1');
      assert.deepEqual(await enter(page, '6*7'), {text: '42', colour: 'black',
                                                  shown: 'rgb(0, 0, 0)'});
      await actions[action](page);
      const line = await resultLine(page);
      assert.deepEqual([line.text, line.colour], ['42', greys ? 'grey' : 'black']);
    });
  }
});
