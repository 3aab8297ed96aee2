// Lighthouse's performance audit of the served page in Debian's Chromium
// (bench/web-cpu.sh runs it): its default settings, a phone on a slow 4G
// network with a CPU four times slower (simulated), each run in a fresh
// browser with an empty profile.
//   node bench/web/lighthouse.mjs URL RUNS
// Prints one line a run:
//   score tbt_ms lcp_ms fcp_ms tti_ms speed_index_ms cls lcp_element
// (the LCP element last, as Lighthouse names it, blanks as underscores).
import * as chromeLauncher from 'chrome-launcher';
import lighthouse from 'lighthouse';

const [url, runs] = process.argv.slice(2);
const chromium = process.env.GLIMMORA_CHROMIUM || '/usr/bin/chromium';

// Ended from outside (bench/web-start.mjs's time limit), the browser goes too.
let chrome = null;
process.on('SIGTERM', async () => {
  if (chrome) await chrome.kill();
  process.exit(1);
});

for (let run = 0; run < Number(runs || 1); ++run) {
  chrome = await chromeLauncher.launch({
    chromePath: chromium,
    chromeFlags: ['--headless=new', '--no-sandbox', '--disable-dev-shm-usage', '--no-first-run'],
  });
  try {
    const result = await lighthouse(url, {
      port: chrome.port,
      onlyCategories: ['performance'],
      output: 'json',
      logLevel: 'error',
    });
    const lhr = result.lhr;
    if (lhr.runtimeError) throw new Error(`Lighthouse: ${lhr.runtimeError.message}`);
    const value = (id) => lhr.audits[id].numericValue;
    const element = lhr.audits['largest-contentful-paint-element'];
    let lcpElement = 'unknown';
    const walk = (details) => {
      if (!details || typeof details !== 'object') return;
      if (details.type === 'node' && details.nodeLabel) {
        lcpElement = `${details.selector || ''}(${details.nodeLabel})`;
        return;
      }
      for (const item of Object.values(details)) {
        if (lcpElement === 'unknown') walk(item);
      }
    };
    walk(element && element.details);
    console.log([lhr.categories.performance.score.toFixed(2),
                 value('total-blocking-time').toFixed(0),
                 value('largest-contentful-paint').toFixed(0),
                 value('first-contentful-paint').toFixed(0), value('interactive').toFixed(0),
                 value('speed-index').toFixed(0), value('cumulative-layout-shift').toFixed(3),
                 lcpElement.replace(/\s+/g, '_')].join(' '));
  } finally {
    await chrome.kill();
    chrome = null;
  }
}
