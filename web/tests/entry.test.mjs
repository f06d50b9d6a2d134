// The entry line and the result line: Enter evaluates, results black, errors red with the
// window's texts, the grey result once the entry changes, the fault box, the help, the keys and
// the spoken results.
import {describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {enter, openPage, resultLine, useSiteAndBrowser} from './harness.mjs';

let page, errors;
const shared = useSiteAndBrowser(async () => {
  const started = Date.now();
  ({page, errors} = await openPage(shared.chromium.browser, shared.site.url));
  const first = await enter(page, '1+2');
  assert.equal(first.text, '3');
  console.log(`load to first result: ${Date.now() - started} ms`);
});

describe('Enter', () => {
  // clang-format off
  const cases = [
    // name                    entry                 result line                     colour
    ['sum',                    '1+2',                '3',                            'black'],
    ['square root of two',     '2^0.5',              '1.41421356237309505',          'black'],
    ['degrees by default',     'sin(30)',            '0.5',                          'black'],
    ['blanks trimmed',         '   7*6   ',          '42',                           'black'],
    ['last result carries',    '$*2',                '84',                           'black'],
    ['open parenthesis',       '(1',                 'Err parentheses',              'red'],
    ['division by zero',       '1/0',                'Err /0',                       'red'],
    ['unknown word',           'x',                  'Err X parentheses',            'red'],
    ['logarithm of -1',        'ln(-1)',             'Err Log0',                     'red'],
    ['cell without a table',   'A1+1',               '=== Error ===',                'red'],
  ];
  // clang-format on
  for (const [name, entry, text, colour] of cases) {
    test(name, async () => {
      if (name === 'last result carries') await enter(page, '42');
      const line = await enter(page, entry);
      assert.deepEqual([line.text, line.colour], [text, colour]);
      assert.equal(line.shown, colour === 'red' ? 'rgb(235, 0, 0)' : 'rgb(0, 0, 0)');
    });
  }

  test('an empty entry leaves the result line as it is', async () => {
    await enter(page, '5');
    const line = await enter(page, '   ');
    assert.equal(line.text, '5');
  });

  test('the result goes grey when the entry changes, and black again on Enter', async () => {
    await enter(page, '10/4');
    await page.keyboard.type('0');
    let line = await resultLine(page);
    assert.deepEqual([line.text, line.colour, line.shown], ['2.5', 'grey', 'rgb(118, 118, 118)']);
    await page.keyboard.press('Enter');
    line = await resultLine(page);
    assert.deepEqual([line.text, line.colour], ['0.25', 'black']);
  });

  test('an error goes grey too once the entry changes', async () => {
    await enter(page, '(1');
    await page.keyboard.press('Backspace');
    assert.equal((await resultLine(page)).colour, 'grey');
  });

  test('the entry line holds at most 250 characters', async () => {
    const line = await enter(page, '1+'.repeat(130) + '1');
    const entry = await page.$eval('#ComboBox1', (e) => e.value.length);
    assert.equal(entry, 250);
    assert.equal(line.text, 'Err parentheses');  // the cut text ends in "+"
  });
});

describe('floating-point faults', () => {
  // clang-format off
  const cases = [
    ['overflow',           '1e4000*1e4000',  'Überlauf bei Fließkommaoperation.'],
    ['zero divide',        '0^-1',           'Fließkommadivision durch Null.'],
  ];
  // clang-format on
  for (const [name, entry, message] of cases) {
    test(`${name}: the window's message in a box, the result line unchanged`, async () => {
      await enter(page, '8');
      const line = await enter(page, entry);
      const box = await page.$eval('#fault', (d) => ({open: d.open, text: d.textContent}));
      assert.equal(box.open, true);
      assert.match(box.text, new RegExp(message.replace('.', '\\.')));
      assert.equal(line.text, '8');
      await page.keyboard.press('Enter');  // OK
      assert.equal(await page.$eval('#fault', (d) => d.open), false);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'ComboBox1');
    });
  }
});

describe('help', () => {
  test('F1 shows the window\'s help text, Escape closes it', async () => {
    await page.focus('#ComboBox1');
    await page.keyboard.press('F1');
    const help = await page.$eval('#help', (d) => ({open: d.open, text: d.textContent}));
    assert.equal(help.open, true);
    assert.match(help.text, /How to calculate with Velkaro 2/);
    assert.match(help.text, /Parentheses {2}\( \) {2}max\. depth: 10/);
    await page.keyboard.press('Escape');
    assert.equal(await page.$eval('#help', (d) => d.open), false);
  });

  test('the help button opens it too', async () => {
    await page.click('#help-open');
    assert.equal(await page.$eval('#help', (d) => d.open), true);
    await page.click('#help button');
    assert.equal(await page.$eval('#help', (d) => d.open), false);
  });
});

describe('accessibility', () => {
  test('each new result and error is spoken through a live region', async () => {
    const live = await page.$eval('#announcer', (a) => a.getAttribute('aria-live'));
    assert.equal(live, 'polite');
    for (const [entry, spoken] of [['6*7', '42'], ['6*7', '42'], ['(1', 'Err parentheses']]) {
      await page.$eval('#announcer', (a) => { a.textContent = 'stale'; });
      await enter(page, entry);
      await page.waitForFunction((t) => document.getElementById('announcer').textContent === t,
                                 {timeout: 2000}, spoken);
    }
  });

  test('every control has an accessible name', async () => {
    const snapshot = await page.accessibility.snapshot({interestingOnly: true});
    const named = [];
    const walk = (node) => {
      if (['combobox', 'textbox', 'radio', 'checkbox', 'button'].includes(node.role)) {
        named.push(`${node.role}:${node.name}`);
      }
      for (const child of node.children || []) walk(child);
    };
    walk(snapshot);
    for (const want of ['combobox:expression', 'textbox:result', 'radio:degrees', 'radio:radians',
                        'radio:general', 'radio:exponent', 'radio:fixed', 'radio:number',
                        'radio:currency', 'textbox:result digits',
                        'checkbox:exchange commas and dots']) {
      assert.ok(named.includes(want), `${want} in ${named.join(', ')}`);
    }
  });

  test('no script errors on the page', () => {
    assert.deepEqual(errors, []);
  });
});
