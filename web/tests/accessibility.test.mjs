// The page audited by axe-core (the WCAG 2 A and AA rules and its best practices) in light and
// dark, at a phone's width and a desktop's, in each state a user meets: ready, an error, a
// stale (grey) result, the history open, the help, the fault box, and an engine that could not
// start.
import {describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import {createRequire} from 'node:module';
import {enter, openPage, useSiteAndBrowser} from './harness.mjs';

const shared = useSiteAndBrowser();
const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

// Each state from the one before it, on the same page.
// clang-format off
const states = [
  ['ready',        async () => {}],
  ['error',        async (page) => { await enter(page, '(1'); }],
  ['grey',         async (page) => { await enter(page, '2^0.5'); await page.keyboard.type('+'); }],
  ['history open', async (page) => { await enter(page, '1+1'); await page.keyboard.press('F4'); }],
  ['help',         async (page) => { await page.keyboard.press('Escape');
                                     await page.keyboard.press('F1'); }],
  ['fault box',    async (page) => { await page.keyboard.press('Escape');
                                     await enter(page, '1e4000*1e4000'); }],
];
// clang-format on

async function violations(page) {
  // Through the DevTools protocol, which the page's own policy does not govern.
  await page.evaluate(axeSource);
  const found = await page.evaluate(async () => {
    const results = await window.axe.run(document, {resultTypes: ['violations']});
    return results.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(' ')}`);
  });
  return found;
}

describe('axe-core finds nothing', () => {
  for (const scheme of ['light', 'dark']) {
    for (const [device, width, height] of [['phone', 390, 700], ['desktop', 1280, 600]]) {
      test(`${scheme}, ${device}`, async () => {
        const {page, context} = await openPage(shared.chromium.browser, shared.site.url,
                                               {scheme, width, height});
        const found = [];
        for (const [state, reach] of states) {
          await reach(page);
          for (const violation of await violations(page)) found.push(`${state}: ${violation}`);
        }
        assert.ok(await page.$eval('#fault', (box) => box.open), 'the fault box was reached');
        await context.close();
        const failed = await openPage(shared.chromium.browser, shared.site.url, {
          scheme, width, height, ready: 'failed',
          beforeLoad: async (p) => {
            await p.setRequestInterception(true);
            p.on('request', (request) => (request.url().endsWith('/velkaro.wasm')
                                            ? request.respond({status: 404, body: ''})
                                            : request.continue()));
          },
        });
        for (const violation of await violations(failed.page)) found.push(`no engine: ${violation}`);
        await failed.context.close();
        assert.deepEqual(found, []);
      });
    }
  }
});
