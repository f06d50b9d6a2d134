// The number settings of the browser's locale (Intl's separators, currency symbol and currency
// layout, mapped by the display library as the C library's are natively) in the result line.
import {describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {choose, enter, openPage, setDigits, useSiteAndBrowser} from './harness.mjs';

const shared = useSiteAndBrowser();

const NNBSP = '\u202f';  // French groups with a narrow no-break space
// clang-format off
const cases = [
  // locale   number (nu)                    currency, negative            currency, positive
  ['de-DE',   '-1.234.567,89',               '-1.234.567,89 €',            '1.234.567,89 €'],
  ['en-US',   '-1,234,567.89',               '-$1,234,567.89',             '$1,234,567.89'],
  ['fr-FR',   `-1${NNBSP}234${NNBSP}567,89`, `-1${NNBSP}234${NNBSP}567,89 €`, `1${NNBSP}234${NNBSP}567,89 €`],
  ['de-CH',   "-1'234'567.89",               "CHF-1'234'567.89",           "CHF 1'234'567.89"],
];
// clang-format on

describe('number settings from the browser locale', () => {
  for (const [locale, number, negative, positive] of cases) {
    test(locale, async () => {
      const {page, context} = await openPage(shared.chromium.browser, shared.site.url, {locale});
      await setDigits(page, '2');
      await choose(page, 'display', 3);
      assert.equal((await enter(page, '-1234567.891')).text, number);
      await choose(page, 'display', 4);
      assert.equal((await enter(page, '-1234567.891')).text, negative);
      assert.equal((await enter(page, '1234567.891')).text, positive);
      // A result copied from the result line pastes back as its plain number.
      await page.$eval('#ComboBox1', (entry, text) => {
        entry.select();
        const data = new DataTransfer();
        data.setData('text/plain', text);
        entry.dispatchEvent(new ClipboardEvent('paste', {clipboardData: data, cancelable: true}));
      }, negative);
      assert.equal(await page.$eval('#ComboBox1', (entry) => entry.value), '-1234567.89');
      await context.close();
    });
  }
});
