// What the page's browser tests share: the page served over loopback from a
// folder of its own, Debian's Chromium or Firefox ESR driven by
// puppeteer-core (Chromium over its DevTools protocol, Firefox over WebDriver
// BiDi), the canvas's pixels, and the page's console.
import {spawn, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';

import puppeteer from 'puppeteer-core';

export const kChromium = process.env.GLIMMORA_CHROMIUM || '/usr/bin/chromium';
export const kFirefox = process.env.GLIMMORA_FIREFOX || '/usr/bin/firefox-esr';
// The browser of this run: 'chromium' or 'firefox' (useBrowser).
let browserName = 'chromium';
export function useBrowser(name) {
  check(name === 'chromium' || name === 'firefox', `no browser called ${name}`);
  browserName = name;
}
export function browserInUse() {
  return browserName;
}
// The served page: its program, its service worker, manifest and icons.
export const kPageFiles = ['index.html', 'index.js', 'index.wasm', 'sw.js',
                           'manifest.webmanifest', 'icon-192.png', 'icon-512.png'];

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
};

export function fail(message) {
  throw new Error(message);
}

export function check(condition, message) {
  if (!condition) fail(message);
}

// A temporary folder, removed when the test ends.
const temporaryFolders = [];
process.on('exit', () => {
  for (const folder of temporaryFolders) fs.rmSync(folder, {recursive: true, force: true});
});
export function temporaryFolder(name) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), `glimmora-${name}-`));
  temporaryFolders.push(folder);
  return folder;
}

// The page's files copied into a folder a few levels down, so the page is
// seen to work from any folder it is served from; `omit` names files left
// out.
export function copyOfPage(webDir, omit = []) {
  const root = temporaryFolder('served');
  const folder = path.join(root, 'some', 'folder');
  fs.mkdirSync(folder, {recursive: true});
  for (const file of kPageFiles.filter((name) => !omit.includes(name))) {
    const from = path.join(webDir, file);
    check(fs.existsSync(from), `missing ${from} (tools/test-stages/60-web.sh builds it)`);
    fs.copyFileSync(from, path.join(folder, file));
  }
  return {root, folder, urlPath: '/some/folder/'};
}

// Serves `root` on 127.0.0.1 at a free port, every file with
// `Cache-Control: no-store`; resolves with {base, close}. close() ends the
// connections open as well: the server is gone, as when offline.
export function serve(root) {
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    const file = path.join(root, path.normalize(decodeURIComponent(url.pathname)));
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) ||
        !fs.statSync(file).isFile()) {
      response.writeHead(404).end('not found');
      return;
    }
    response.writeHead(200, {
      'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-store',
    });
    fs.createReadStream(file).pipe(response);
  });
  const sockets = new Set();
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      server.unref();
      resolve({
        base: `http://127.0.0.1:${server.address().port}`,
        close: () => {
          server.close();
          for (const socket of sockets) socket.destroy();
        },
      });
    });
  });
}

// Serves `root` with `python3 -m http.server`, as docs/web.md tells people
// to: Last-Modified from the files, no Cache-Control. Resolves with
// {base, close}; close() stops the server.
export function servePlain(root) {
  const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1',
                                   '--directory', root], {stdio: ['ignore', 'pipe', 'pipe']});
  const stop = () => server.kill();
  process.on('exit', stop);
  return new Promise((resolve, reject) => {
    let said = '';
    const timer = setTimeout(() => reject(new Error(`python3 -m http.server: ${said}`)), 20000);
    server.stdout.on('data', (data) => {
      said += data;
      const port = /port (\d+)/.exec(said);
      if (!port) return;
      clearTimeout(timer);
      resolve({base: `http://127.0.0.1:${port[1]}`, close: stop});
    });
    server.stderr.on('data', (data) => { if (process.env.GLIMMORA_SERVER_LOG) process.stderr.write(data); });  // its request log
    server.on('exit', (code) => reject(new Error(`python3 -m http.server exited ${code}: ${said}`)));
  });
}

// Launches the browser of this run, headless, with a profile of its own.
// `args` are Chromium's command-line switches, `prefs` Firefox's
// preferences; each browser ignores the other's. Background tabs are
// throttled as in a browser people use only with `throttled`.
export async function launch({args = [], prefs = {}, throttled = false} = {}) {
  if (browserName === 'firefox') {
    check(fs.existsSync(kFirefox), `no Firefox at ${kFirefox} (Debian package firefox-esr)`);
    return puppeteer.launch({
      browser: 'firefox',
      executablePath: kFirefox,
      headless: true,
      userDataDir: temporaryFolder('profile'),
      extraPrefsFirefox: {
        // puppeteer's profile lets a page opened from disk read the files
        // beside it; Firefox as people have it does not, and the served
        // copy of the page opened from disk must fail as it fails for them.
        'security.fileuri.strict_origin_policy': true,
        ...prefs,
      },
    });
  }
  check(fs.existsSync(kChromium), `no Chromium at ${kChromium} (Debian package chromium)`);
  const unthrottled = throttled ? [] : ['--disable-background-timer-throttling',
                                        '--disable-renderer-backgrounding'];
  return puppeteer.launch({
    executablePath: kChromium,
    headless: true,
    userDataDir: temporaryFolder('profile'),
    args: ['--no-sandbox', '--disable-dev-shm-usage', '--no-first-run', ...unthrottled, ...args],
  });
}

// A new tab showing `url` at the given size, its console collected.
// `before(page)` runs before the page loads (emulation, stubs); with
// `started` false the page is not awaited to start its program.
export async function open(browser, url, width, height,
                           {before = null, started = true, deviceScaleFactor = 1} = {}) {
  const page = await browser.newPage();
  const console = [];
  page.on('console', (message) => console.push({type: message.type(), text: message.text()}));
  page.on('pageerror', (error) => console.push({type: 'error', text: `page error: ${error}`}));
  page.on('requestfailed', (request) =>
    console.push({type: 'error', text: `request failed: ${request.url()}`}));
  page.on('response', (response) => {
    if (response.status() >= 400) {
      console.push({type: 'error', text: `${response.status()} for ${response.url()}`});
    }
  });
  await page.setViewport({width, height, deviceScaleFactor});
  if (before) await before(page);
  await page.goto(url, {waitUntil: 'load'});
  if (started) await page.waitForFunction(() => window.glimmora !== undefined, {timeout: 20000});
  return {page, console};
}

export function errorsOf(console) {
  return console.filter((line) => line.type === 'error');
}

export async function status(page) {
  return page.evaluate(() => window.glimmora.status());
}

// Waits until `test(status)` holds; fails with `what` after `seconds`.
export async function waitForStatus(page, test, what, seconds = 20) {
  const until = Date.now() + seconds * 1000;
  for (;;) {
    const now = await status(page);
    if (test(now)) return now;
    if (Date.now() > until) fail(`${what}: not within ${seconds} s (status ${JSON.stringify(now)})`);
    await sleep(50);
  }
}

export function sleep(milliseconds) {
  return new Promise((resolve) => setTimeout(resolve, milliseconds));
}

// What the page shows, in device pixels: {width, height, rgba} (rgba a
// Buffer, 4 bytes a pixel). The page's window (the canvas #screen: black
// bars, anything the saver drew on it) with the picture (the canvas
// #picture, which the browser scales into its place) laid over it where
// the page placed it, to the device pixel.
export async function canvasPixels(page) {
  const {width, height, base64} = await page.evaluate(() => {
    const screen = document.getElementById('screen');
    const picture = document.getElementById('picture');
    const shown = document.createElement('canvas');
    shown.width = screen.width;
    shown.height = screen.height;
    const context = shown.getContext('2d');
    context.drawImage(screen, 0, 0);
    if (getComputedStyle(picture).visibility === 'visible') {
      const ratio = window.devicePixelRatio || 1;
      const at = (value) => Math.round(parseFloat(value) * ratio);
      const style = picture.style;
      context.imageSmoothingEnabled = false;
      context.drawImage(picture, at(style.left), at(style.top), at(style.width), at(style.height));
    }
    const data = context.getImageData(0, 0, shown.width, shown.height).data;
    let text = '';
    const chunk = 0x8000;
    for (let i = 0; i < data.length; i += chunk) {
      text += String.fromCharCode.apply(null, data.subarray(i, i + chunk));
    }
    return {width: shown.width, height: shown.height, base64: btoa(text)};
  });
  return {width, height, rgba: Buffer.from(base64, 'base64')};
}

// Colours (RGB) found in a rectangle of the picture, and how many of its
// pixels are not black.
export function colourCount(picture, rect) {
  const colours = new Set();
  let lit = 0;
  for (let y = rect.y; y < rect.y + rect.height; ++y) {
    for (let x = rect.x; x < rect.x + rect.width; ++x) {
      const i = 4 * (y * picture.width + x);
      const rgb = (picture.rgba[i] << 16) | (picture.rgba[i + 1] << 8) | picture.rgba[i + 2];
      colours.add(rgb);
      if (rgb !== 0) ++lit;
    }
  }
  return {colours: colours.size, lit};
}

// The pixels of a rectangle that are not exactly black and opaque.
export function notBlack(picture, rect) {
  let count = 0;
  for (let y = rect.y; y < rect.y + rect.height; ++y) {
    for (let x = rect.x; x < rect.x + rect.width; ++x) {
      const i = 4 * (y * picture.width + x);
      const rgba = picture.rgba;
      if (rgba[i] !== 0 || rgba[i + 1] !== 0 || rgba[i + 2] !== 0 || rgba[i + 3] !== 255) ++count;
    }
  }
  return count;
}

// Runs a program; fails with its output when it does not succeed.
export function run(program, args, options = {}) {
  const result = spawnSync(program, args, {encoding: 'buffer', maxBuffer: 64 << 20, ...options});
  if (result.error) fail(`${program}: ${result.error.message}`);
  if (result.status !== 0) {
    fail(`${program} ${args.join(' ')} exited ${result.status}: ${result.stderr}`);
  }
  return result.stdout;
}

// Runs a test case: its body gets a browser (launched with `options`, as
// launch() takes them); the case passes when the body returns and fails
// (exit 1) on any error.
export async function runCase(name, body, options = {}) {
  const started = Date.now();
  const what = `${name} (${browserName})`;
  let browser;
  try {
    browser = await launch(options);
    await body(browser);
    console.log(`PASS ${what} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
    await browser.close();
    process.exit(0);
  } catch (error) {
    console.error(`FAIL ${what}: ${error.message}`);
    if (browser) await browser.close().catch(() => {});
    process.exit(1);
  }
}
