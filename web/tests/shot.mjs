import {serveSite, startBrowser, openPage, enter} from './harness.mjs';
const site = await serveSite();
const b = await startBrowser();
for (const [w, s] of [[390, 'light'], [1280, 'dark']]) {
  const {page} = await openPage(b.browser, site.url, {width: w, height: 640, scheme: s});
  await enter(page, '2^0.5');
  await enter(page, '(1');
  await page.keyboard.type('+');
  await page.screenshot({path: `/tmp/shot-${w}-${s}.png`});
}
await b.close(); await site.stop();
