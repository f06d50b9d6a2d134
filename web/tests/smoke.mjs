import {serveSite, startBrowser, openPage, enter} from './harness.mjs';
const site = await serveSite();
const b = await startBrowser();
const {page, errors} = await openPage(b.browser, site.url);
for (const e of ['1+2', '2^0.5', '(1', '1/0', 'sin(30)']) console.log(e, await enter(page, e));
console.log(errors);
await b.close(); await site.stop();
