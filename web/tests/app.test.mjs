// The page as an app: Chrome's own verdict on installing it, the Content-Security-Policy it
// brings and works under, what a phone's keyboard and a search engine read, and the message
// when the calculator's engine cannot start.
import {describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import {join} from 'node:path';
import {enter, openPage, siteFolder, useSiteAndBrowser} from './harness.mjs';

const shared = useSiteAndBrowser();

describe('installing', () => {
  // In the browser's own profile: Chrome installs nothing from a private (incognito) context.
  test('Chrome finds nothing that stops the page from being installed', async () => {
    const {page} = await openPage(shared.chromium.browser, shared.site.url,
                                  {context: shared.chromium.browser.defaultBrowserContext()});
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: 15000});
    const session = await page.createCDPSession();
    const {installabilityErrors} = await session.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    await page.close();
  });

  test('a phone\'s keyboard, a search engine and a home screen find what they read', async () => {
    const {page, context} = await openPage(shared.chromium.browser, shared.site.url);
    const read = await page.evaluate(async () => {
      const touchIcon = document.querySelector('link[rel="apple-touch-icon"]').href;
      const image = new Image();
      image.src = touchIcon;
      await image.decode();
      return {
        enterKey: document.getElementById('ComboBox1').enterKeyHint,
        description: document.querySelector('meta[name="description"]').content,
        theme: document.querySelector('meta[name="theme-color"]').content,
        touchIcon: [image.naturalWidth, image.naturalHeight],
      };
    });
    assert.equal(read.enterKey, 'go');
    assert.match(read.description, /calculator/);
    assert.match(read.theme, /^#[0-9a-f]{6}$/);
    assert.deepEqual(read.touchIcon, [180, 180]);
    await context.close();
  });
});

describe('content security policy', () => {
  test('the page brings a strict policy and works under it', async () => {
    const {page, context, errors} = await openPage(shared.chromium.browser, shared.site.url, {
      beforeLoad: (p) => p.evaluateOnNewDocument(() => {
        window.violations = [];
        document.addEventListener('securitypolicyviolation',
                                  (e) => window.violations.push(`${e.violatedDirective} ${e.blockedURI}`));
      }),
    });
    const policy = await page.$eval('meta[http-equiv="Content-Security-Policy"]',
                                    (meta) => meta.content);
    const directives = new Map(policy.split(';').map((d) => d.trim().split(/\s+/))
                                         .map(([name, ...values]) => [name, values]));
    assert.deepEqual(directives.get('default-src'), ["'self'"]);
    assert.deepEqual(directives.get('script-src'), ["'self'", "'wasm-unsafe-eval'"]);
    assert.deepEqual([(await enter(page, '1+2')).text, (await enter(page, '(1')).text],
                     ['3', 'Err parentheses']);
    await page.keyboard.press('F1');
    assert.match(await page.$eval('#help-text', (help) => help.textContent), /Velkaro 2/);
    assert.deepEqual(await page.evaluate(() => window.violations), []);
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe('an engine that cannot start', () => {
  const wasm = readFileSync(join(siteFolder, 'velkaro.wasm'));
  // How the module fails to arrive: answered in place of the real file, or WebAssembly gone.
  // clang-format off
  const cases = [
    ['the module missing',       {status: 404, body: ''}],
    ['the module cut short',     {status: 200, body: wasm.subarray(0, 4096)}],
    ['no WebAssembly at all',    null],
  ];
  // clang-format on
  for (const [name, answer] of cases) {
    test(`${name}: the result line says so, the controls are off`, async () => {
      const {page, context} = await openPage(shared.chromium.browser, shared.site.url, {
        ready: 'failed',
        beforeLoad: async (p) => {
          if (answer === null) {
            await p.evaluateOnNewDocument(() => { delete globalThis.WebAssembly; });
            return;
          }
          await p.setRequestInterception(true);
          p.on('request', (request) => {
            if (!request.url().endsWith('/velkaro.wasm')) return request.continue();
            return request.respond({status: answer.status, contentType: 'application/wasm',
                                    body: answer.body});
          });
        },
      });
      const shown = await page.evaluate(() => {
        const result = document.getElementById('Edit1');
        return {
          text: result.value,
          colour: getComputedStyle(result).color,
          note: !document.getElementById('start-failure').hidden,
          live: [...document.querySelectorAll('main input, main button')]
              .filter((control) => !control.disabled && !control.hidden).map((c) => c.id),
        };
      });
      assert.deepEqual(shown, {text: 'Velkaro 2 cannot start here', colour: 'rgb(235, 0, 0)',
                               note: true, live: []});
      await context.close();
    });
  }
});
