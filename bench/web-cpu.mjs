// The page's steady-state CPU in headless Chromium (bench/web-cpu.sh runs it):
//   node bench/web-cpu.mjs WEB_DIR WIDTH HEIGHT WARMUP_S WINDOW_S
// Serves the page over loopback, shows it at WIDTH x HEIGHT, waits WARMUP_S
// seconds, then measures the CPU of all Chromium's processes (browser,
// renderer, GPU and the rest) over WINDOW_S seconds and the frames the page
// showed. Then the same with the page in a background tab (another tab in
// front), and with the page closed (the browser and the other tab alone).
// Prints one line:
//   cpu% frames/s rss_mb hidden_cpu% hidden_frames idle_cpu%
// (CPU in % of one core, the resident memory of all the processes, the
// frames the hidden page showed). The page's start is bench/web-start.mjs's.
import fs from 'node:fs';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const t = await import(path.join(here, '..', 'tests', 'e2e', 'web', 'lib.mjs'));

const [webDir, width, height, warmup, window] = process.argv.slice(2);

function children() {
  const byParent = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!byParent.has(parent)) byParent.set(parent, []);
      byParent.get(parent).push(Number(entry));
    } catch {
      // gone meanwhile
    }
  }
  return byParent;
}

function tree(root) {
  const byParent = children();
  const all = [root];
  for (let i = 0; i < all.length; ++i) all.push(...(byParent.get(all[i]) || []));
  return all;
}

// CPU time of each process of the tree, all threads, in nanoseconds.
function cpuOf(root) {
  const times = new Map();
  for (const pid of tree(root)) {
    let total = 0;
    try {
      for (const task of fs.readdirSync(`/proc/${pid}/task`)) {
        total += Number(fs.readFileSync(`/proc/${pid}/task/${task}/schedstat`, 'utf8').split(' ')[0]);
      }
      times.set(pid, total);
    } catch {
      // gone meanwhile
    }
  }
  return times;
}

function residentMb(root) {
  let kb = 0;
  for (const pid of tree(root)) {
    try {
      const line = fs.readFileSync(`/proc/${pid}/status`, 'utf8').match(/^VmRSS:\s+(\d+)/m);
      if (line) kb += Number(line[1]);
    } catch {
      // gone meanwhile
    }
  }
  return kb / 1024;
}

// CPU of the browser's processes over `seconds`, in % of one core.
async function cpuOver(root, seconds) {
  const before = cpuOf(root);
  const start = process.hrtime.bigint();
  await t.sleep(seconds * 1000);
  const after = cpuOf(root);
  const elapsed = Number(process.hrtime.bigint() - start);
  let spent = 0;
  for (const [pid, time] of after) spent += time - (before.get(pid) || 0);
  return {percent: 100 * spent / elapsed, seconds: elapsed / 1e9};
}

const copy = t.copyOfPage(webDir);
const server = await t.serve(copy.root);
const browser = await t.launch({args: [`--window-size=${width},${height}`]});
try {
  const {page} = await t.open(browser, `${server.base}${copy.urlPath}index.html`, Number(width),
                              Number(height));
  await t.sleep(Number(warmup) * 1000);
  const root = browser.process().pid;
  const framesBefore = (await t.status(page)).frames;
  const shown = await cpuOver(root, Number(window));
  const framesAfter = (await t.status(page)).frames;
  const rate = (framesAfter - framesBefore) / shown.seconds;
  const rss = residentMb(root);

  const other = await browser.newPage();
  await other.bringToFront();
  await t.sleep(1000);
  const hiddenFrom = (await t.status(page)).frames;
  const hidden = await cpuOver(root, Number(window));
  const hiddenFrames = (await t.status(page)).frames - hiddenFrom;
  await page.close();
  await t.sleep(1000);
  const idle = await cpuOver(root, Number(window));

  console.log(`${shown.percent.toFixed(3)} ${rate.toFixed(2)} ${rss.toFixed(1)} ` +
              `${hidden.percent.toFixed(3)} ${hiddenFrames} ${idle.percent.toFixed(3)}`);
} finally {
  await browser.close();
  server.close();
}
