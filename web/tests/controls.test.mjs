// The widened window's controls: the angle mode, the five display modes, the digits box with
// the window's correction, and the comma swap; each read on the next Enter, as in the window.
import {readFileSync} from 'node:fs';
import {after, describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {choose, enter, openPage, setDigits, useSiteAndBrowser} from './harness.mjs';

let page;
const shared = useSiteAndBrowser(async () => {
  ({page} = await openPage(shared.chromium.browser, shared.site.url, {locale: 'en-US'}));
});

const digitsBox = () => page.$eval('#ResultDigits', (box) => box.value);
const displayItem = () =>
  page.$eval('input[name="display"]:checked', (radio) => radio.value).catch(() => null);

describe('angle mode', () => {
  test('degrees, then radians, then degrees again', async () => {
    assert.equal((await enter(page, 'sin(90)')).text, '1');
    await choose(page, 'trig', 1);
    assert.equal((await enter(page, 'sin(1)')).text, '0.841470984807896507');
    await choose(page, 'trig', 0);
    assert.equal((await enter(page, 'sin(90)')).text, '1');
  });
});

describe('display modes', () => {
  // clang-format off
  const cases = [
    // item  name        digits  result line for -1234567.891 in en-US
    [0,      'general',  '4',    '-1.235E6'],
    [1,      'exponent', '4',    '-1.2346E+6'],
    [2,      'fixed',    '4',    '-1234567.8910'],
    [3,      'number',   '4',    '-1,234,567.8910'],
    [4,      'currency', '4',    '-$1,234,567.8910'],
  ];
  // clang-format on
  for (const [item, name, digits, text] of cases) {
    test(name, async () => {
      await choose(page, 'display', item);
      await setDigits(page, digits);
      assert.equal((await enter(page, '-1234567.891')).text, text);
    });
  }
  after(async () => {
    await choose(page, 'display', 0);
    await setDigits(page, '18');
  });
});

describe('display selector', () => {
  // The captions and the words for screen readers have their one home in the display library's
  // table (kDisplayLayoutNames, in the selector's order); the page writes them into its HTML so
  // that they are there even when the engine cannot start, and must write them as the table does.
  test("its captions and words are the display library's", async () => {
    const header = readFileSync(new URL('../../display/result_display.h', import.meta.url), 'utf8');
    const table = header.slice(header.indexOf('kDisplayLayoutNames[]'));
    const rows = [...table.slice(0, table.indexOf('};')).matchAll(/\{"([^"]*)",\s*"([^"]*)"\}/g)]
                     .map(([, caption, word]) => ({caption, word}));
    assert.equal(rows.length, 5);
    const shown = await page.$$eval('input[name="display"]', (radios) =>
      radios.map((radio) => ({caption: radio.parentElement.textContent.trim(),
                              word: radio.getAttribute('aria-label')})));
    assert.deepEqual(shown, rows);
  });
});

describe('digits box', () => {
  // clang-format off
  const cases = [
    // name                   typed  box after  result line of 2/3 in fixed
    ['two',                   '2',   '2',       '0.67'],
    ['eighteen',              '18',  '18',      '0.666666666666666667'],
    ['beyond 18 is 18',       '99',  '18',      '0.666666666666666667'],
    ['below 0 is 0',          '-5',  '0',       '1'],
    ['empty means 18',        '',    '18',      '0.666666666666666667'],
    ['hexadecimal, capital',  '$a',  '10',      '0.6666666667'],
  ];
  // clang-format on
  for (const [name, typed, shown, text] of cases) {
    test(name, async () => {
      await choose(page, 'display', 2);
      await setDigits(page, typed);
      assert.equal((await enter(page, '2/3')).text, text);
      assert.equal(await digitsBox(), shown);
    });
  }

  test('the box takes two characters, letters as capitals', async () => {
    await setDigits(page, '$ab');
    assert.equal(await digitsBox(), '$A');
  });

  test('an invalid text is corrected in the box and counts from the next Enter', async () => {
    await choose(page, 'display', 2);
    await setDigits(page, '3');
    assert.equal((await enter(page, '2/3')).text, '0.667');
    await setDigits(page, '1X');
    assert.equal((await enter(page, '2/3')).text, '0.667');  // the earlier digits
    assert.equal(await digitsBox(), '1');
    assert.equal((await enter(page, '2/3')).text, '0.7');
  });

  test('an error leaves the box and the mode alone', async () => {
    await choose(page, 'display', 3);
    await setDigits(page, '99');
    assert.equal((await enter(page, '(1')).colour, 'red');
    assert.deepEqual([await digitsBox(), await displayItem()], ['99', '3']);
  });
  after(async () => {
    await choose(page, 'display', 0);
    await setDigits(page, '18');
  });
});

describe('comma swap', () => {
  test('commas and dots exchanged in the result, and back', async () => {
    await choose(page, 'display', 3);
    await setDigits(page, '2');
    assert.equal((await enter(page, '1234567.891')).text, '1,234,567.89');
    await page.click('#CheckBoxKomma1');
    assert.equal((await enter(page, '1234567.891')).text, '1.234.567,89');
    await page.click('#CheckBoxKomma1');
    assert.equal((await enter(page, '1234567.891')).text, '1,234,567.89');
  });
});
