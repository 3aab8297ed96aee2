// Makes docs/web-page.png, the picture of the page in a browser: the page in
// a 1280 x 720 window of Debian's Chromium, on the simulated clock (seed 1,
// 120 ticks: the first picture complete and faded in), so the picture is the
// same every time; its "Full screen" control still shown. Kept to 256
// colours (the plasma itself has at most 254).
//   node tools/make-web-picture.mjs [WEB_DIR]      (default build-web)
// Needs the page (tools/test-stages/60-web.sh) and its puppeteer-core.
import path from 'node:path';
import {fileURLToPath} from 'node:url';

const root = path.join(path.dirname(fileURLToPath(import.meta.url)), '..');
const t = await import(path.join(root, 'tests', 'e2e', 'web', 'lib.mjs'));
const webDir = path.resolve(process.argv[2] || path.join(root, 'build-web'));
const out = path.join(root, 'docs', 'web-page.png');
const work = t.temporaryFolder('picture');

const copy = t.copyOfPage(webDir);
const server = await t.serve(copy.root);
const browser = await t.launch();
try {
  const {page, console} = await t.open(
      browser, `${server.base}${copy.urlPath}index.html?seed=1&clock=simulated`, 1280, 720);
  await page.evaluate(() => window.glimmora.advance(120));
  const shot = path.join(work, 'shot.png');
  await page.screenshot({path: shot});
  t.run('convert', [shot, '-colors', '256', '-strip', `PNG8:${out}`]);
  const errors = t.errorsOf(console);
  t.check(errors.length === 0, `console errors: ${errors.map((e) => e.text).join(' | ')}`);
  process.stdout.write(`${out}\n`);
} finally {
  await browser.close();
  server.close();
}
