// The page's browser tests, one case a run:
//   node cases.mjs CASE WEB_DIR [GLIMMORA_RENDER | PACKAGES_DIR]
// (deterministic and query need glimmora-render, zip the packages' folder).
// CASE is one of the names in kCases below. The page is served over
// loopback from a copy in a temporary folder of its own, except the zip's,
// which is opened from disk. Cases that drive the simulated clock use the
// tests' build of the page (WEB_DIR/test-page); the others the shipped one.
import fs from 'node:fs';
import path from 'node:path';

import * as t from './lib.mjs';

const kPage = {width: 640, height: 480};

// Ticks at which the page's frames are held against glimmora-render's: the
// start (black), the first picture complete, and the second picture shown
// after the first change of pattern (requested at tick 400, shown once
// faded out, about 64 ticks later, and faded in again by 64 more).
const kTickStep = 180;
const kLastTick = 541;
const kSeeds = [1, 3141592653];
// ?pattern=K is checked at this tick of a run with this seed: the first
// picture complete and faded in, the first change still far off.
const kPatternSeed = 5;
const kPatternTick = 100;

async function openPage(browser, webDir, query, width, height, options = {}) {
  const copy = t.copyOfPage(webDir, options.omit || []);
  const server = await t.serve(copy.root);
  return t.open(browser, `${server.base}${copy.urlPath}index.html${query}`, width, height,
                options);
}

// The build of the page that takes the tests' clock.
function testPage(webDir) {
  return path.join(webDir, 'test-page');
}

// Waits until the canvas shows the plasma (many colours, most pixels lit) in
// `rect`, or in the whole canvas when rect is null; and, when `size` is
// given, until the canvas has that size.
async function waitForPlasma(page, rect, what, size = null) {
  const until = Date.now() + 20000;
  for (;;) {
    const picture = await t.canvasPixels(page);
    const area = rect || {x: 0, y: 0, width: picture.width, height: picture.height};
    const sized = !size || (picture.width === size.width && picture.height === size.height);
    const seen = sized ? t.colourCount(picture, area) : {colours: 0, lit: 0};
    if (seen.colours >= 64 && seen.lit >= 0.5 * area.width * area.height) return picture;
    if (Date.now() > until) {
      t.fail(`${what}: no plasma on the canvas (${picture.width}x${picture.height}, ` +
             `${seen.colours} colours, ${seen.lit} lit pixels)`);
    }
    await t.sleep(200);
  }
}

// Waits until the canvas differs from `first` (a canvasPixels result): the
// picture moves. Looked at again for up to 5 s: a loaded machine may keep
// the browser from drawing for a while.
async function waitForChange(page, first, what) {
  const until = Date.now() + 5000;
  for (;;) {
    await t.sleep(200);
    const later = await t.canvasPixels(page);
    if (Buffer.compare(first.rgba, later.rgba) !== 0) return;
    if (Date.now() > until) t.fail(`${what}: the picture stays the same for 5 s`);
  }
}

// The canvas (RGBA) holds exactly the 640 x 480 picture `want` (RGB).
function checkSamePicture(got, want, what) {
  t.check(got.width === kPage.width && got.height === kPage.height,
          `${what}: the canvas is ${got.width}x${got.height}`);
  t.check(want.length === 3 * kPage.width * kPage.height, `${what}: the reference is not 640x480`);
  let differing = 0;
  let firstAt = '';
  for (let i = 0; i < kPage.width * kPage.height; ++i) {
    if (got.rgba[4 * i] !== want[3 * i] || got.rgba[4 * i + 1] !== want[3 * i + 1] ||
        got.rgba[4 * i + 2] !== want[3 * i + 2]) {
      if (differing++ === 0) firstAt = `(${i % kPage.width}, ${Math.floor(i / kPage.width)})`;
    }
  }
  t.check(differing === 0,
          `${what}: ${differing} pixels differ from glimmora-render's, the first at ${firstAt}`);
}

// Taps a control as a finger does. Faded controls take no taps (on a busy
// machine they may have faded before the test gets to them): a first tap
// beside them, on the picture, brings them back.
async function tapControl(page, selector) {
  const faded = await page.$eval('#controls', (element) =>
    getComputedStyle(element).pointerEvents === 'none');
  if (faded) await page.touchscreen.tap(10, 10);
  await page.tap(selector);
}

// The page's message about why it cannot go on, or null.
async function troubleText(page) {
  return page.$eval('#trouble', (element) => (element.hidden ? null : element.textContent));
}

function checkNoErrors(console, what) {
  const errors = t.errorsOf(console);
  t.check(errors.length === 0,
          `${what}: console errors: ${errors.map((line) => line.text).join(' | ')}`);
}

// The bars beside or above and below the picture are black, the picture
// inside them reaches the bars. The first shot is `picture`; more are taken
// from `page` while the picture's edges have not all been seen lit.
async function checkLetterbox(page, picture, place, what) {
  const {width, height} = picture;
  const bars = place.x > 0 ?
      [{x: 0, y: 0, width: place.x, height},
       {x: place.x + place.width, y: 0, width: width - place.x - place.width, height}] :
      [{x: 0, y: 0, width, height: place.y},
       {x: 0, y: place.y + place.height, width, height: height - place.y - place.height}];
  // The outermost rows and columns of the picture are lit, not all of them
  // and not all at once: a pattern may have dark places, and the palette
  // black stretches between its colour bands that drift over the picture.
  // A pixel counts once it has been lit in any shot this check has taken.
  const edges = [{x: place.x, y: place.y, width: 1, height: place.height},
                 {x: place.x + place.width - 1, y: place.y, width: 1, height: place.height},
                 {x: place.x, y: place.y, width: place.width, height: 1},
                 {x: place.x, y: place.y + place.height - 1, width: place.width, height: 1}];
  const everLit = new Uint8Array(width * height);
  const until = Date.now() + 8000;
  for (;;) {
    t.check(picture.width === place.areaWidth && picture.height === place.areaHeight,
            `${what}: canvas ${picture.width}x${picture.height}, ` +
            `not ${place.areaWidth}x${place.areaHeight}`);
    for (const bar of bars) {
      const lit = t.notBlack(picture, bar);
      t.check(lit === 0, `${what}: ${lit} pixels of the bar ${JSON.stringify(bar)} are not black`);
    }
    const rgba = picture.rgba;
    const darkEdges = edges.filter((edge) => {
      let seen = 0;
      for (let y = edge.y; y < edge.y + edge.height; ++y) {
        for (let x = edge.x; x < edge.x + edge.width; ++x) {
          const i = y * width + x;
          if (rgba[4 * i] !== 0 || rgba[4 * i + 1] !== 0 || rgba[4 * i + 2] !== 0) everLit[i] = 1;
          seen += everLit[i];
        }
      }
      return seen < 0.1 * edge.width * edge.height;
    });
    if (darkEdges.length === 0) return;
    t.check(Date.now() < until,
            `${what}: the picture's edge ${JSON.stringify(darkEdges[0])} stayed black for 8 s`);
    await t.sleep(200);
    picture = await t.canvasPixels(page);
  }
}

const kCases = {
  // Loads without a console error, shows the plasma and moves; in a wide
  // window the bars are exactly black; a change of size lays it out again.
  async page(browser, webDir) {
    const {page, console} = await openPage(browser, webDir, '', 1280, 480);
    const first = await waitForPlasma(page, {x: 320, y: 0, width: 640, height: 480}, 'wide');
    await checkLetterbox(page, first, {areaWidth: 1280, areaHeight: 480, x: 320, y: 0,
                                       width: 640, height: 480}, 'wide window');
    await waitForChange(page, first, 'wide window');
    const frames = (await t.status(page)).frames;
    t.check(frames >= 10, `only ${frames} frames shown`);

    for (const size of [{width: 600, height: 900, place: {x: 0, y: 225, width: 600, height: 450}},
                        {width: 1000, height: 500, place: {x: 167, y: 0, width: 666, height: 500}}]) {
      await page.setViewport({width: size.width, height: size.height, deviceScaleFactor: 1});
      const picture =
          await waitForPlasma(page, size.place, `${size.width}x${size.height}`, size);
      await checkLetterbox(page, picture,
                           {areaWidth: size.width, areaHeight: size.height, ...size.place},
                           `after resizing to ${size.width}x${size.height}`);
    }
    checkNoErrors(console, 'page');
  },

  // With the simulated clock the frames are glimmora-render animate's, pixel
  // for pixel, at the same ticks.
  async deterministic(browser, webDir, render) {
    const work = t.temporaryFolder('animate');
    for (const seed of kSeeds) {
      const gif = path.join(work, `seed-${seed}.gif`);
      t.run(render, ['animate', '--seed', String(seed), '--ticks', String(kLastTick), '--every',
                     String(kTickStep), '--out', gif]);
      const {page, console} =
          await openPage(browser, testPage(webDir), `?seed=${seed}&clock=simulated`, kPage.width,
                         kPage.height);
      let ticks = 0;
      for (let frame = 0; 1 + frame * kTickStep <= kLastTick; ++frame) {
        const tick = 1 + frame * kTickStep;
        const reached = await page.evaluate((n) => window.glimmora.advance(n), tick - ticks);
        t.check(reached === tick, `seed ${seed}: the page stopped at tick ${reached}, not ${tick}`);
        ticks = tick;
        const want = t.run('convert', [`${gif}[${frame}]`, '-depth', '8', 'rgb:-']);
        const got = await t.canvasPixels(page);
        checkSamePicture(got, want, `seed ${seed}, tick ${tick}`);
        const lit = t.colourCount(got, {x: 0, y: 0, ...kPage}).colours;
        if (tick > 1) t.check(lit >= 64, `seed ${seed}, tick ${tick}: only ${lit} colours`);
      }
      checkNoErrors(console, `seed ${seed}`);
      await page.close();
    }
  },

  // Full screen: entered with the control; a key within the grace is
  // ignored, a key after it leaves full screen (the saver's end); so does a
  // pointer move past the threshold after the grace, but not one within it.
  async full_screen(browser, webDir) {
    const {page, console} = await openPage(browser, webDir, '', 800, 600);
    await waitForPlasma(page, null, 'before full screen');
    const inFullScreen = () => page.evaluate(() => document.fullscreenElement !== null);

    const enter = async () => {
      await page.click('#full-screen');
      await t.waitForStatus(page, (s) => s.run === 'full screen', 'entering full screen');
      t.check(await inFullScreen(), 'the page is not in full screen');
    };
    const leaves = async (what) => {
      await t.waitForStatus(page, (s) => s.run === 'window', `${what} leaving full screen`, 5);
      for (let i = 0; i < 50 && (await inFullScreen()); ++i) await t.sleep(100);
      t.check(!(await inFullScreen()), `${what}: the page stays in full screen`);
    };
    const stays = async (what) => {
      await t.sleep(400);  // more than ten ticks
      t.check(await inFullScreen(), `${what} left full screen`);
      t.check((await t.status(page)).run === 'full screen', `${what} ended the saver`);
    };

    await enter();
    const early = await t.status(page);
    t.check(early.messages < 150, `the grace is nearly over at once (${early.messages} messages)`);
    await page.keyboard.press('KeyA');
    await page.mouse.click(400, 300);
    await stays('a key and a click within the grace');
    await t.waitForStatus(page, (s) => s.messages >= 210, 'the grace passing', 40);
    await page.keyboard.press('KeyA');
    await leaves('a key after the grace');
    await waitForPlasma(page, null, 'back in the window');

    await enter();
    await t.waitForStatus(page, (s) => s.messages >= 210, 'the grace passing', 40);
    await page.mouse.move(300, 200);
    await page.mouse.move(304, 200);
    await stays('a pointer move of 4 pixels');
    await page.mouse.move(330, 200);
    await leaves('a pointer move of 26 pixels');
    checkNoErrors(console, 'full screen');
  },

  // Values the page does not take leave a working page and a console line;
  // good ones do what they say.
  async query(browser, webDir, render) {
    const bad = [
      ['?seed=abc', 'seed='], ['?seed=4294967296', 'seed='], ['?seed=-1', 'seed='],
      ['?pattern=46', 'pattern='], ['?pattern=-3', 'pattern='], ['?pattern=', 'pattern='],
      ['?pattern=1e1', 'pattern='], ['?clock=fast', '"clock"'], ['?colour=red', 'colour'],
      ['?%zz=%', '%zz'], ['?seed=7&pattern=x&speed=9', 'speed'], ['?awake=on', 'awake='],
      // The shipped page has no tests' clock: a link cannot stop its picture.
      ['?clock=simulated', 'clock'],
      // However long the query, a few lines (the test's server takes up to
      // 16 KB of address).
      [`?y=${'z'.repeat(2000)}&${Array.from({length: 3000}, () => 'x=1').join('&')}`,
       '2998 more'],
    ];
    for (const [query, named] of bad) {
      const what = query.length > 60 ? `${query.slice(0, 60)}...` : query;
      const {page, console} = await openPage(browser, webDir, query, 640, 480);
      await waitForPlasma(page, null, what);
      checkNoErrors(console, what);
      const lines = console.filter((line) => line.type === 'warn' && line.text.includes(named));
      t.check(lines.length > 0, `${what}: no console line about ${named}`);
      const warnings = console.filter((line) => line.type === 'warn' &&
                                                line.text.startsWith('glimmora:'));
      const size = warnings.reduce((sum, line) => sum + line.text.length, 0);
      t.check(warnings.length <= 4 && size < 600,
              `${what}: ${warnings.length} warnings, ${size} characters: ` +
              warnings.map((line) => line.text.slice(0, 80)).join(' | '));
      t.check((await t.status(page)).clock !== 'simulated', `${what}: on the tests' clock`);
      await page.close();
    }

    // ?pattern=K starts on K: with the simulated clock, the first picture is
    // glimmora-render's picture of pattern K through the same run's palette.
    const work = t.temporaryFolder('pattern');
    for (const pattern of [0, 17, 45]) {
      const query = `?pattern=${pattern}&seed=${kPatternSeed}&clock=simulated`;
      const {page, console} =
          await openPage(browser, testPage(webDir), query, kPage.width, kPage.height);
      await page.evaluate((n) => window.glimmora.advance(n), kPatternTick);
      const png = path.join(work, `pattern-${pattern}.png`);
      t.run(render, ['pattern', String(pattern), '--out', png, '--seed', String(kPatternSeed),
                     '--tick', String(kPatternTick)]);
      checkSamePicture(await t.canvasPixels(page), t.run('convert', [png, '-depth', '8', 'rgb:-']),
                       query);
      checkNoErrors(console, query);
      await page.close();
    }

    // ?seed=N repeats a run: glimmora-render animate's clock, paced by the
    // real one. So the engine draws the same patterns in the same order, and
    // its ticks never run ahead of real time (30 ms each).
    const patterns = [];
    for (let i = 0; i < 2; ++i) {
      const started = Date.now();
      const {page, console} = await openPage(browser, webDir, '?seed=2718', 640, 480);
      const after = await t.waitForStatus(page, (s) => s.ticks >= 40, 'ticks');
      patterns.push(after.pattern);
      const now = await t.status(page);
      const most = Math.ceil((Date.now() - started) / 30) + 1;
      t.check(now.clock === 'seeded' && now.ticks <= most,
              `?seed=2718: ${now.ticks} ticks in ${Date.now() - started} ms (${now.clock} clock)`);
      checkNoErrors(console, '?seed=2718');
      await page.close();
    }
    t.check(patterns[0] === patterns[1],
            `?seed=2718 draws pattern ${patterns[0]} second, then pattern ${patterns[1]}`);
  },

  // The zip in build-packages/ holds the page in one file, which shows the
  // plasma opened from disk where it is unpacked, as a double-click opens it.
  async zip(browser, webDir, packagesDir) {
    const zip = path.join(packagesDir, 'Glimmora-web.zip');
    t.check(fs.existsSync(zip), `missing ${zip} (tools/test-stages/60-web.sh)`);
    const unpacked = t.temporaryFolder('zip');
    t.run('unzip', ['-q', zip, '-d', unpacked]);
    const folder = path.join(unpacked, 'Glimmora-web');
    const inZip = path.join(folder, 'index.html');
    t.check(fs.existsSync(inZip), 'the zip has no Glimmora-web/index.html');
    t.check(fs.readFileSync(inZip).equals(fs.readFileSync(path.join(webDir, 'single', 'index.html'))),
            'Glimmora-web/index.html differs from the build\'s one-file page');
    t.check(fs.existsSync(path.join(folder, 'ReadMe.txt')), 'the zip has no ReadMe.txt');
    const {page, console} = await t.open(browser, `file://${inZip}`, 800, 600);
    await waitForPlasma(page, {x: 0, y: 0, width: 800, height: 600}, 'the unpacked page');
    const trouble = await troubleText(page);
    t.check(trouble === null, `the unpacked page says: ${trouble}`);
    checkNoErrors(console, 'the unpacked page');
  },

  // Where the page cannot start, it says so on the page, with what to do;
  // nothing else is left on it (no controls that could do nothing), and
  // nothing fails uncaught.
  async failures(browser, webDir) {
    const cases = [
      // This Chromium keeps WebAssembly with --noexpose_wasm; without its
      // compilers (--jitless) it has none. Firefox switches it off by a
      // preference.
      {what: 'without WebAssembly', args: ['--js-flags=--jitless'],
       prefs: {'javascript.options.wasm': false},
       says: /WebAssembly/, check: () => typeof WebAssembly === 'undefined'},
      {what: 'without SIMD', says: /SIMD/,
       before: (page) => page.evaluateOnNewDocument(() => {
         WebAssembly.validate = () => false;
       })},
      {what: 'without index.wasm', omit: ['index.wasm'], says: /index\.wasm/},
      {what: 'without index.js', omit: ['index.js'], says: /index\.js/},
      {what: 'the served page opened from disk', fromDisk: true, says: /Glimmora-web\.zip/},
    ];
    for (const c of cases) {
      const own = c.args ? await t.launch({args: c.args, prefs: c.prefs}) : browser;
      const options = {omit: c.omit, before: c.before, started: false};
      const {page, console} = c.fromDisk ?
          await t.open(own, `file://${t.copyOfPage(webDir).folder}/index.html`, 640, 480, options) :
          await openPage(own, webDir, '', 640, 480, options);
      if (c.check) t.check(await page.evaluate(c.check), `${c.what}: the browser is not so`);
      const until = Date.now() + 15000;
      let text = null;
      while ((text = await troubleText(page)) === null && Date.now() < until) await t.sleep(100);
      t.check(text !== null, `${c.what}: the page says nothing`);
      t.check(c.says.test(text), `${c.what}: the page says "${text}"`);
      t.check(text.length < 400, `${c.what}: a long message: "${text}"`);
      const shown = await page.evaluate(() =>
        Array.from(document.querySelectorAll('button, #note'))
            .filter((element) => element.getClientRects().length > 0)
            .map((element) => element.id));
      t.check(shown.length === 0, `${c.what}: still on the page: ${shown.join(', ')}`);
      // A moment for a late failure of the program's own to show.
      await t.sleep(500);
      const uncaught = console.filter((line) => line.text.startsWith('page error:'));
      t.check(uncaught.length === 0,
              `${c.what}: uncaught: ${uncaught.map((line) => line.text).join(' | ')}`);
      if (own !== browser) await own.close();
      else await page.close();
    }
  },

  // A tab brought behind another stops ticking and drawing, and goes on in
  // rhythm where it was once in front again: the run's clock leaves out the
  // whole time hidden, from the moment the page is hidden (where the
  // browser throttles a background tab's timers, the program may only look
  // a second later), and no burst of ticks makes up for it. The browser
  // throttles background tabs as it does for people (runCase's options).
  async hidden(browser, webDir) {
    const {page, console} = await openPage(browser, webDir, '?seed=11', 640, 480, {
      before: (p) => p.evaluateOnNewDocument(() => {
        window.visibilityLog = [];
        document.addEventListener('visibilitychange', () => {
          window.visibilityLog.push({hidden: document.hidden, at: performance.now()});
        });
      }),
    });
    // The page's state, and the time on the page's clock (performance.now)
    // taken before it (`first`) or after it.
    const sample = (first = false) => page.evaluate((first) => {
      const at = performance.now();
      const state = window.glimmora.status();
      return {...state, at: first ? at : performance.now(), log: window.visibilityLog.slice()};
    }, first);
    await t.waitForStatus(page, (s) => s.ticks >= 20 && s.frames >= 20, 'the first ticks');
    // Taken first here and after the state below, the times bound the
    // run's clock from above.
    const before = await sample(true);
    const other = await browser.newPage();
    await other.bringToFront();
    const asleep = await t.waitForStatus(page, (s) => s.hidden && s.asleep, 'falling asleep', 5);
    await t.sleep(1500);
    const later = await t.status(page);
    t.check(later.ticks === asleep.ticks && later.frames === asleep.frames,
            `hidden: ${later.ticks - asleep.ticks} ticks and ${later.frames - asleep.frames} ` +
            'frames in 1.5 s');
    await page.bringToFront();

    // Looked at every few milliseconds for a second and a half once shown.
    const samples = [];
    const until = Date.now() + 1500;
    while (Date.now() < until) samples.push(await sample());
    const last = samples[samples.length - 1];
    const changes = last.log.filter((change) => change.at > before.at);
    t.check(changes.length === 2 && changes[0].hidden && !changes[1].hidden,
            `the page's visibility changed so: ${JSON.stringify(changes)}`);
    const [hiddenAt, shownAt] = [changes[0].at, changes[1].at];
    t.check(last.ticks >= later.ticks + 5, `shown again, ${last.ticks - later.ticks} ticks in 1.5 s`);
    for (const now of samples) {
      // Where it was: the run's clock moved on no more than the time the
      // page was seen; 5 ms for the status's rounding and for the page's
      // own listener, which hears of a change a moment after the test's.
      const seen = now.at - before.at - (now.at > shownAt ? shownAt - hiddenAt : now.at - hiddenAt);
      t.check(now.awakeMs - before.awakeMs <= seen + 5,
              `${(now.at - shownAt).toFixed(0)} ms after showing, the run's clock moved on ` +
              `${(now.awakeMs - before.awakeMs).toFixed(0)} ms while the page was seen for ` +
              `${seen.toFixed(0)} ms`);
      // In rhythm: no more ticks since it was shown than 30 ms each allow,
      // and the few (90 ms) the seeded clock may run to catch up with a
      // browser that kept it waiting before it was hidden.
      const most = Math.max(0, now.at - shownAt) / 30 + 4;
      t.check(now.ticks - later.ticks <= most,
              `${(now.at - shownAt).toFixed(0)} ms after showing, ${now.ticks - later.ticks} ticks`);
    }
    await waitForPlasma(page, null, 'shown again');
    checkNoErrors(console, 'hidden');
  },

  // A phone (390 x 844 CSS pixels, touch, 3 device pixels to one): the
  // picture letterboxed top and bottom; in full screen a tap within the
  // grace is ignored and a swipe after it ends the saver.
  async phone(browser, webDir) {
    const {page, console} = await openPage(browser, webDir, '', 390, 844, {
      deviceScaleFactor: 3,
      before: (p) => p.setViewport({width: 390, height: 844, deviceScaleFactor: 3,
                                    isMobile: true, hasTouch: true}),
    });
    const size = {width: 1170, height: 2532};
    const place = await page.evaluate((w, h) => {
      const at = _glimmora_place(640, 480, w, h) >> 2;
      return {x: HEAP32[at], y: HEAP32[at + 1], width: HEAP32[at + 2], height: HEAP32[at + 3]};
    }, size.width, size.height);
    t.check(place.x === 0 && place.width === size.width && place.y > 0,
            `the place on a phone: ${JSON.stringify(place)}`);
    const picture = await waitForPlasma(page, place, 'on a phone', size);
    await checkLetterbox(page, picture, {areaWidth: size.width, areaHeight: size.height, ...place},
                         'on a phone');

    await tapControl(page, '#full-screen');
    await t.waitForStatus(page, (s) => s.run === 'full screen', 'entering full screen');
    const inFullScreen = () => page.evaluate(() => document.fullscreenElement !== null);
    t.check(await inFullScreen(), 'the phone is not in full screen');
    await page.touchscreen.tap(200, 400);
    await t.sleep(400);
    t.check(await inFullScreen(), 'a tap within the grace left full screen');
    t.check((await t.status(page)).run === 'full screen', 'a tap within the grace ended the saver');
    await t.waitForStatus(page, (s) => s.messages >= 210, 'the grace passing', 40);
    await page.touchscreen.touchStart(200, 600);
    await page.touchscreen.touchMove(200, 450);
    await page.touchscreen.touchEnd();
    await t.waitForStatus(page, (s) => s.run === 'window', 'a swipe leaving full screen', 5);
    for (let i = 0; i < 50 && (await inFullScreen()); ++i) await t.sleep(100);
    t.check(!(await inFullScreen()), 'after a swipe the page stays in full screen');
    checkNoErrors(console, 'phone');
  },

  // A phone held sideways (844 x 390 CSS pixels, touch) with its notch on
  // the right, where the browser reports a safe-area inset of 47 px: the
  // controls sit inside the safe area, each at least 44 x 44 CSS pixels.
  // Once they have faded, a tap where one was presses nothing and brings
  // them back; the next tap presses it.
  async phone_controls(browser, webDir) {
    const size = {width: 844, height: 390};
    const insets = {top: 0, right: 47, bottom: 21, left: 0};
    const {page, console} = await openPage(browser, webDir, '', size.width, size.height, {
      deviceScaleFactor: 3,
      before: async (p) => {
        await p.setViewport({...size, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
        const session = await p.createCDPSession();
        await session.send('Emulation.setSafeAreaInsetsOverride', {insets});
      },
    });
    await waitForPlasma(page, null, 'on a phone held sideways');
    const rects = await page.$$eval('#controls button', (buttons) => buttons.map((button) => {
      const rect = button.getBoundingClientRect();
      return {id: button.id, left: rect.left, top: rect.top, right: rect.right,
              bottom: rect.bottom, width: rect.width, height: rect.height};
    }));
    t.check(rects.length === 2, `${rects.length} controls`);
    for (const rect of rects) {
      const inside = rect.left >= insets.left && rect.top >= insets.top &&
                     rect.right <= size.width - insets.right &&
                     rect.bottom <= size.height - insets.bottom;
      t.check(inside, `#${rect.id} is not inside the safe area: ${JSON.stringify(rect)}`);
      t.check(rect.width >= 44 && rect.height >= 44,
              `#${rect.id} is ${rect.width} x ${rect.height} CSS pixels`);
    }

    const pause = rects.find((rect) => rect.id === 'pause');
    const at = {x: (pause.left + pause.right) / 2, y: (pause.top + pause.bottom) / 2};
    const opacity = () => page.$eval('#controls', (element) => getComputedStyle(element).opacity);
    const until = Date.now() + 15000;
    while ((await opacity()) !== '0') {
      t.check(Date.now() < until, `the controls do not fade (opacity ${await opacity()})`);
      await t.sleep(100);
    }
    await page.touchscreen.tap(at.x, at.y);
    const watchedUntil = Date.now() + 600;
    while (Date.now() < watchedUntil) {
      t.check(!(await t.status(page)).paused, 'a tap on the faded Pause paused the page');
      await t.sleep(50);
    }
    t.check((await opacity()) !== '0', 'a tap does not bring the faded controls back');
    await page.touchscreen.tap(at.x, at.y);
    await t.waitForStatus(page, (s) => s.paused, 'a tap on the shown Pause pausing the page', 5);
    checkNoErrors(console, 'phone controls');
  },

  // The note shown when the saver fills the window speaks of the device in
  // hand: on a touch screen alone, taps, not keys or a mouse.
  async notes(browser, webDir) {
    const devices = [
      {what: 'a touch screen', touch: true, says: /a tap ends it\.$/, never: /key|Escape|click|mouse/},
      {what: 'a mouse and keys', touch: false, says: /a click.*a key.*Escape ends it at once/,
       never: /tap/},
    ];
    for (const device of devices) {
      const {page, console} = await openPage(browser, webDir, '', 800, 600, {
        before: async (p) => {
          await p.setViewport({width: 800, height: 600, isMobile: device.touch,
                               hasTouch: device.touch});
          await p.evaluateOnNewDocument(() => {
            delete Element.prototype.requestFullscreen;
            delete Element.prototype.webkitRequestFullscreen;
          });
        },
      });
      await waitForPlasma(page, null, device.what);
      if (device.touch) await tapControl(page, '#full-screen');
      else await page.click('#full-screen');
      await t.waitForStatus(page, (s) => s.run === 'full screen', `${device.what}: filling`);
      const note = await page.$eval('#note', (element) => element.textContent);
      t.check(device.says.test(note) && !device.never.test(note),
              `${device.what}: the note says "${note}"`);
      checkNoErrors(console, device.what);
      await page.close();
    }
  },

  // Without the Fullscreen API (an iPhone's browser) the control fills the
  // window with the saver and says so; input ends it as in full screen.
  async no_full_screen(browser, webDir) {
    const {page, console} = await openPage(browser, webDir, '', 800, 600, {
      before: (p) => p.evaluateOnNewDocument(() => {
        delete Element.prototype.requestFullscreen;
        delete Element.prototype.webkitRequestFullscreen;
      }),
    });
    await waitForPlasma(page, null, 'before');
    const shown = (selector) => page.$eval(selector, (element) =>
      !element.hidden && element.getClientRects().length > 0);
    const enter = async () => {
      await page.click('#full-screen');
      await t.waitForStatus(page, (s) => s.run === 'full screen', 'filling the window');
      t.check(!(await shown('#full-screen')), 'the control stays over the saver');
      const note = await page.$eval('#note', (element) => element.textContent);
      t.check(await shown('#note') && /fills the window/.test(note), `the note says "${note}"`);
    };
    await enter();
    await page.keyboard.press('KeyA');
    await t.sleep(400);
    t.check((await t.status(page)).run === 'full screen', 'a key within the grace ended it');
    await page.keyboard.press('Escape');
    await t.waitForStatus(page, (s) => s.run === 'window', 'Escape ending it at once', 5);
    t.check(await shown('#full-screen'), 'the control does not come back');

    await enter();
    await t.waitForStatus(page, (s) => s.messages >= 210, 'the grace passing', 40);
    await page.mouse.click(400, 300);
    await t.waitForStatus(page, (s) => s.run === 'window', 'a click ending it', 5);
    await waitForPlasma(page, null, 'back in the window');
    checkNoErrors(console, 'without full screen');
  },

  // Reduced motion: a still picture and a Play control; the picture moves
  // once played, and Space stills it again.
  async reduced_motion(browser, webDir) {
    const {page, console} = await openPage(browser, webDir, '', 640, 480, {
      before: (p) => p.emulateMediaFeatures([{name: 'prefers-reduced-motion', value: 'reduce'}]),
    });
    const control = () => page.$eval('#pause', (element) =>
      ({text: element.textContent, opacity: getComputedStyle(element.parentNode).opacity}));
    const still = async (what) => {
      await t.waitForStatus(page, (s) => s.paused && s.asleep, `${what}: falling still`);
      const first = await waitForPlasma(page, null, what);
      await t.sleep(1000);
      const second = await t.canvasPixels(page);
      t.check(Buffer.compare(first.rgba, second.rgba) === 0, `${what}: the picture moves`);
    };
    await still('reduced motion');
    const play = await control();
    t.check(play.text === 'Play' && play.opacity === '1', `the control: ${JSON.stringify(play)}`);
    await page.click('#pause');
    await waitForChange(page, await t.canvasPixels(page), 'played');
    t.check((await control()).text === 'Pause', 'played, the control does not say Pause');
    await page.mouse.move(10, 400);
    await page.keyboard.press('Space');
    await still('paused with Space');
    checkNoErrors(console, 'reduced motion');
  },

  // Served once over http, the page reloads offline from its service worker:
  // the server gone, as when the network is.
  async offline(browser, webDir) {
    const copy = t.copyOfPage(webDir);
    const server = await t.serve(copy.root);
    const {page, console} =
        await t.open(browser, `${server.base}${copy.urlPath}index.html?seed=4`, 640, 480);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null,
                               {timeout: 20000});
    await waitForPlasma(page, null, 'online');
    const manifest = await page.$eval('link[rel="manifest"]', (link) => link.href);
    t.check(/manifest\.webmanifest$/.test(manifest), `the manifest link: ${manifest}`);
    server.close();
    await page.reload({waitUntil: 'load'});
    await page.waitForFunction(() => window.glimmora !== undefined, {timeout: 20000});
    await waitForPlasma(page, null, 'offline');
    t.check((await t.status(page)).clock === 'seeded', 'offline, the query is lost');
    checkNoErrors(console.filter((line) => !/request failed|net::ERR_/.test(line.text)),
                  'offline');
  },

  // A new build reaches the people who have the page, offline too, served
  // as docs/web.md says: python3 -m http.server, which sends Last-Modified
  // and no Cache-Control, so the browser takes files it fetched before from
  // its own cache without asking, for a tenth of their age. The files are
  // copies that kept their times: the first build's two hours old, the
  // second's one hour. The second build is the first with a new worker (its
  // cache's name), a new index.html and a new index.js, each saying which
  // build it is.
  async update(browser, webDir) {
    const copy = t.copyOfPage(webDir);
    const hoursAgo = (hours) => new Date(Date.now() - hours * 3600 * 1000);
    const age = (files, hours) => {
      for (const file of files) {
        fs.utimesSync(path.join(copy.folder, file), hoursAgo(hours), hoursAgo(hours));
      }
    };
    age(t.kPageFiles, 2);
    const server = await t.servePlain(copy.root);
    const url = `${server.base}${copy.urlPath}index.html`;
    const {page, console} = await t.open(browser, url, 640, 480);
    const cacheNames = () => page.evaluate(() => caches.keys());
    const waitForCache = async (name, what) => {
      const until = Date.now() + 30000;
      let names = await cacheNames();
      while (!(names.length === 1 && names[0] === name) && Date.now() < until) {
        await t.sleep(100);
        names = await cacheNames();
      }
      t.check(names.length === 1 && names[0] === name, `${what}: the caches are ${names}`);
    };
    const cacheOf = (file) => /'(glimmora-[^']+)'/.exec(fs.readFileSync(file, 'utf8'))[1];
    const firstCache = cacheOf(path.join(copy.folder, 'sw.js'));
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null,
                               {timeout: 20000});
    await waitForCache(firstCache, 'the first build');
    await waitForPlasma(page, null, 'the first build');

    const edit = (file, change) => {
      const at = path.join(copy.folder, file);
      fs.writeFileSync(at, change(fs.readFileSync(at, 'utf8')));
    };
    const secondCache = `${firstCache}-second`;
    edit('sw.js', (text) => text.replace(firstCache, secondCache));
    edit('index.html', (text) =>
      text.replace('<head>', '<head>\n<meta name="glimmora-build" content="second">'));
    edit('index.js', (text) => `${text}\nwindow.glimmoraScriptBuild = 'second';\n`);
    age(['sw.js', 'index.html', 'index.js'], 1);
    const build = () => page.evaluate(() => {
      const meta = document.querySelector('meta[name="glimmora-build"]');
      return `${meta ? meta.content : 'first'} ${window.glimmoraScriptBuild || 'first'}`;
    });

    // The first reload finds the new worker, which caches the new build and
    // takes over; the second shows the new build.
    await page.reload({waitUntil: 'load'});
    await waitForCache(secondCache, 'after a reload');
    await page.reload({waitUntil: 'load'});
    await page.waitForFunction(() => window.glimmora !== undefined, {timeout: 20000});
    t.check(await build() === 'second second', `after two reloads the page is "${await build()}"`);
    await waitForPlasma(page, null, 'the second build');

    server.close();
    await page.reload({waitUntil: 'load'});
    await page.waitForFunction(() => window.glimmora !== undefined, {timeout: 20000});
    t.check(await build() === 'second second', `offline the page is "${await build()}"`);
    await waitForPlasma(page, null, 'the second build offline');
    checkNoErrors(console.filter((line) => !/request failed|net::ERR_/.test(line.text)),
                  'update');
  },

  // ?awake=1 holds a screen wake lock in full screen and lets it go on
  // leaving; without it the page never asks. The browser's wake lock is
  // replaced by one that records what it is asked.
  async awake(browser, webDir) {
    const stub = (p) => p.evaluateOnNewDocument(() => {
      window.wakeLog = [];
      Object.defineProperty(Navigator.prototype, 'wakeLock', {
        configurable: true,
        get: () => ({
          request: async (type) => {
            window.wakeLog.push(`request ${type}`);
            const listeners = [];
            return {
              released: false,
              addEventListener: (name, listener) => listeners.push(listener),
              release: async function () {
                window.wakeLog.push('release');
                this.released = true;
                listeners.forEach((listener) => listener());
              },
            };
          },
        }),
      });
    });
    for (const [query, want] of [['?awake=1', ['request screen', 'release']], ['', []]]) {
      const {page, console} = await openPage(browser, webDir, query, 640, 480, {before: stub});
      await waitForPlasma(page, null, query);
      const log = () => page.evaluate(() => window.wakeLog.slice());
      // What is asked comes a moment after the run changes, and later on a
      // loaded machine: looked at again for up to 5 s until it is what is
      // wanted. A request too many is seen only when it comes within the
      // first 300 ms.
      const logBecomes = async (expected, what) => {
        await t.sleep(300);
        const until = Date.now() + 5000;
        let now = await log();
        while (JSON.stringify(now) !== JSON.stringify(expected) && Date.now() < until) {
          await t.sleep(100);
          now = await log();
        }
        t.check(JSON.stringify(now) === JSON.stringify(expected), `${query}: ${what}: ${now}`);
      };
      t.check((await log()).length === 0, `${query}: asked in the window: ${await log()}`);
      await page.click('#full-screen');
      await t.waitForStatus(page, (s) => s.run === 'full screen', 'entering full screen');
      await logBecomes(want.slice(0, 1), 'in full screen');
      await page.evaluate(() => document.exitFullscreen());
      await t.waitForStatus(page, (s) => s.run === 'window', 'leaving full screen');
      await logBecomes(want, 'after full screen');
      checkNoErrors(console, query);
      await page.close();
    }
  },
};

// Cases that need the browser as people have it: background tabs throttled.
const kLaunchOptions = {hidden: {throttled: true}};

const args = process.argv.slice(2);
if (args[0] && args[0].startsWith('--browser=')) t.useBrowser(args.shift().slice(10));
const [name, webDir, extra] = args;
if (!kCases[name] || !webDir) {
  console.error(`usage: node cases.mjs [--browser=chromium|firefox] ` +
                `${Object.keys(kCases).join('|')} WEB_DIR [EXTRA]`);
  process.exit(2);
}
await t.runCase(name, (browser) => kCases[name](browser, path.resolve(webDir), extra),
                kLaunchOptions[name]);
