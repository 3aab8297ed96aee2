// The page's start in headless Chromium (bench/web-cpu.sh runs it), for one
// build of the page or two side by side, measured in turns in one run:
//   node bench/web-start.mjs WIDTH HEIGHT VISITS RUNS WEB_DIR [OTHER_WEB_DIR]
// Each build is served over loopback from a copy of its own (the tests'
// server: no compression, no caching). Then, build after build in turns:
//   VISITS first visits in one running browser, each in a fresh context (an
//   empty cache, no service worker) at WIDTH x HEIGHT: the milliseconds from
//   navigation to the first lit picture, and the page's long tasks (the
//   browser's: 50 ms or more on the main thread) from navigation until 2 s
//   after that picture;
//   RUNS runs of Lighthouse (bench/web/lighthouse.mjs: its default mobile
//   audit, each in a freshly started browser).
// Prints, for each build, one line of JSON:
//   {"dir", "lit": [ms...], "longTasks": [ms...], "lighthouse": [[score, tbt,
//    lcp, fcp, tti, speed index, cls, lcp element]...]}
import {spawn} from 'node:child_process';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const t = await import(path.join(here, '..', 'tests', 'e2e', 'web', 'lib.mjs'));

const [width, height, visits, runs, ...dirs] = process.argv.slice(2);

async function firstVisit(browser, url) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setViewport({width: Number(width), height: Number(height)});
    await page.evaluateOnNewDocument(() => {
      window.longTasks = [];
      new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) window.longTasks.push(entry.duration);
      }).observe({type: 'longtask', buffered: true});
    });
    await page.goto(url, {waitUntil: 'load'});
    const lit = await page.waitForFunction(
        () => window.glimmora !== undefined && window.glimmora.status().firstLit,
        {timeout: 10000}).catch(() => null);
    await t.sleep(2000);
    const tasks = await page.evaluate(() => window.longTasks.slice());
    return {lit: lit === null ? null : await lit.jsonValue(), tasks};
  } finally {
    await context.close();
  }
}

// Runs a program to its end without holding up this process, whose
// servers serve the pages: {status, stdout, stderr}.
function runAsync(program, args, seconds) {
  return new Promise((resolve) => {
    const child = spawn(program, args);
    let stdout = '';
    let stderr = '';
    child.stdout.on('data', (data) => (stdout += data));
    child.stderr.on('data', (data) => (stderr += data));
    const timer = setTimeout(() => child.kill(), seconds * 1000);
    child.on('close', (status) => {
      clearTimeout(timer);
      resolve({status, stdout, stderr});
    });
  });
}

const builds = [];
for (const dir of dirs) {
  const copy = t.copyOfPage(path.resolve(dir));
  const server = await t.serve(copy.root);
  builds.push({dir, server, url: `${server.base}${copy.urlPath}index.html`, lit: [],
               longTasks: [], lighthouse: []});
}

const browser = await t.launch();
try {
  // The browser's own first page (its caches, its processes) is not a
  // visit's to pay for.
  const warm = await browser.newPage();
  await warm.goto(builds[0].url, {waitUntil: 'load'});
  await t.sleep(2000);
  await warm.close();
  for (let i = 0; i < Number(visits); ++i) {
    for (const build of builds) {
      const visit = await firstVisit(browser, build.url);
      if (visit.lit !== null) build.lit.push(visit.lit);
      console.error(`web-start: first visit, ${build.dir}: ${visit.lit} ms, long tasks ` +
                    `${JSON.stringify(visit.tasks.map(Math.round))}`);
      build.longTasks.push(...visit.tasks);
    }
  }
} finally {
  await browser.close();
}

for (let i = 0; i < Number(runs); ++i) {
  for (const build of builds) {
    // A run now and then loses its browser (a busy machine): tried again.
    let audit;
    for (let attempt = 0; attempt < 3; ++attempt) {
      audit = await runAsync('node', [path.join(here, 'web', 'lighthouse.mjs'), build.url, '1'],
                             180);
      if (audit.status === 0) break;
      console.error(`web-start: a Lighthouse run failed, tried again: ${audit.stderr.slice(-300)}`);
    }
    if (audit.status !== 0) throw new Error(`Lighthouse: ${audit.stderr}`);
    console.error(`web-start: Lighthouse, ${build.dir}: ${audit.stdout.trim()}`);
    const fields = audit.stdout.trim().split(' ');
    build.lighthouse.push([...fields.slice(0, 7).map(Number), fields[7]]);
  }
}
for (const build of builds) {
  build.server.close();
  console.log(JSON.stringify({dir: build.dir, lit: build.lit, longTasks: build.longTasks,
                              lighthouse: build.lighthouse}));
}
