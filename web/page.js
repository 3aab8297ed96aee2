// The page's script, linked into index.js as a library of the program's
// JavaScript functions (their C declarations: platform/web/PageBridge.h).
// It owns the canvas, the controls, the listeners and the screen's frames; the
// program owns everything the saver decides, and the letterbox rule.
var LibraryGlimmoraPage = {
  $GlimmoraPage: {
    // The saver's window: the whole page, in device pixels; black where the
    // picture is not (the bars), and what input lands on.
    canvas: null,
    context: null,
    // The picture at its own size (640 x 480), laid over the window in the
    // place the letterbox rule gives and scaled there by the browser's
    // compositor: a frame costs the page's main thread one picture's pixels,
    // however large the screen, and nothing is scaled on it.
    picture: null,
    pictureContext: null,
    stage: null,  // the window and the picture: what goes full screen
    hasFrame: false,
    laidOut: false,
    // The picture handed over by the program, drawn at the screen's next
    // frame: {rgba, width, height, lit}.
    pending: null,
    drawRequested: false,
    firstLitAt: null,  // ms since navigation when the first lit picture was drawn
    ticks: 0,
    waiters: [],
    quietTimer: 0,
    noteTimer: 0,
    // Whether the saver fills the window for its full-screen run, where the
    // browser has no full screen for the page or refused it.
    filling: false,
    paused: false,
    keepAwake: false,
    wakeLock: null,
    wakeLockAsked: false,
    rouser: null,
    afterFirstPicture: function () {},

    // Keeps the window's pixels one for one with the device's.
    fit: function () {
      var canvas = GlimmoraPage.canvas;
      var ratio = window.devicePixelRatio || 1;
      var width = Math.max(1, Math.round(canvas.clientWidth * ratio));
      var height = Math.max(1, Math.round(canvas.clientHeight * ratio));
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
        GlimmoraPage.laidOut = false;
      }
    },

    // The picture in the place the program's letterbox rule gives (device
    // pixels, set in CSS pixels), over the window's black.
    draw: function () {
      GlimmoraPage.fit();
      if (GlimmoraPage.laidOut) return;
      var canvas = GlimmoraPage.canvas;
      var context = GlimmoraPage.context;
      context.fillStyle = '#000';
      context.fillRect(0, 0, canvas.width, canvas.height);
      GlimmoraPage.laidOut = true;
      if (!GlimmoraPage.hasFrame) return;
      var picture = GlimmoraPage.picture;
      var place = _glimmora_place(picture.width, picture.height, canvas.width, canvas.height) >> 2;
      var ratio = window.devicePixelRatio || 1;
      var style = picture.style;
      style.left = HEAP32[place] / ratio + 'px';
      style.top = HEAP32[place + 1] / ratio + 'px';
      style.width = HEAP32[place + 2] / ratio + 'px';
      style.height = HEAP32[place + 3] / ratio + 'px';
      style.visibility = 'visible';
    },

    requestDraw: function () {
      if (GlimmoraPage.drawRequested) return;
      GlimmoraPage.drawRequested = true;
      requestAnimationFrame(GlimmoraPage.onFrame);
    },

    // The screen's frame: the latest picture onto its canvas, once.
    onFrame: function () {
      GlimmoraPage.drawRequested = false;
      var shown = GlimmoraPage.pending;
      if (shown) {
        GlimmoraPage.pending = null;
        var picture = GlimmoraPage.picture;
        if (picture.width !== shown.width || picture.height !== shown.height ||
            !GlimmoraPage.hasFrame) {
          picture.width = shown.width;
          picture.height = shown.height;
          GlimmoraPage.hasFrame = true;
          GlimmoraPage.laidOut = false;
        }
        var pixels = new Uint8ClampedArray(HEAPU8.buffer, shown.rgba,
                                           shown.width * shown.height * 4);
        GlimmoraPage.pictureContext.putImageData(
            new ImageData(pixels, shown.width, shown.height), 0, 0);
        if (shown.lit && GlimmoraPage.firstLitAt === null) {
          GlimmoraPage.firstLitAt = performance.now();
          GlimmoraPage.afterFirstPicture();
        }
      }
      GlimmoraPage.draw();
      GlimmoraPage.settle();
    },

    // The simulated clock's waiters whose ticks are done and drawn.
    settle: function () {
      if (GlimmoraPage.pending) return;
      var ticks = GlimmoraPage.ticks;
      GlimmoraPage.waiters = GlimmoraPage.waiters.filter(function (waiter) {
        if (waiter.target > ticks) return true;
        waiter.resolve(ticks);
        return false;
      });
    },

    // Wakes the program from its sleep (hidden, paused, or the simulated
    // clock standing still) so it looks again at what changed.
    rouse: function () {
      var wakeUp = GlimmoraPage.rouser;
      if (!wakeUp) return;
      GlimmoraPage.rouser = null;
      setTimeout(wakeUp, 0);
    },

    // Canvas coordinates in device pixels, as the saver's window has them.
    position: function (event) {
      var ratio = window.devicePixelRatio || 1;
      return [Math.max(0, Math.round(event.offsetX * ratio)),
              Math.max(0, Math.round(event.offsetY * ratio))];
    },

    fullScreenElement: function () {
      return document.fullscreenElement || document.webkitFullscreenElement || null;
    },

    // The saver's full-screen run: the browser's full screen, or the window
    // filled where there is none.
    inFullScreen: function () {
      return GlimmoraPage.filling || GlimmoraPage.fullScreenElement() === GlimmoraPage.stage;
    },

    fullScreenChanged: function () {
      var on = GlimmoraPage.inFullScreen();
      document.body.classList.toggle('saving', on);
      _glimmora_full_screen_changed(on ? 1 : 0);
      GlimmoraPage.keepScreenOn();
      GlimmoraPage.laidOut = false;
      GlimmoraPage.draw();
      GlimmoraPage.rouse();
    },

    enterFullScreen: function () {
      var stage = GlimmoraPage.stage;
      var request = stage.requestFullscreen || stage.webkitRequestFullscreen;
      if (!request) {
        GlimmoraPage.fillWindow('This browser cannot show the page on the whole screen, so ' +
                                'the saver fills the window instead.');
        return;
      }
      var asked;
      try {
        asked = request.call(stage, {navigationUI: 'hide'});
      } catch (error) {
        asked = Promise.reject(error);
      }
      if (asked && asked.catch) {
        asked.catch(function (error) {
          console.warn('glimmora: full screen refused: ' + error.message);
          GlimmoraPage.fillWindow('The browser refused full screen, so the saver fills the ' +
                                  'window instead.');
        });
      }
    },

    fillWindow: function (why) {
      GlimmoraPage.filling = true;
      GlimmoraPage.note(why + ' ' + GlimmoraPage.howToEnd());
      GlimmoraPage.fullScreenChanged();
    },

    // How the saver filling the window ends, in the words of the device in
    // hand: a touch screen alone has no keys or mouse to speak of, and a
    // device with a mouse or a touchpad has keys as a rule.
    howToEnd: function () {
      var media = function (query) {
        return !!window.matchMedia && window.matchMedia(query).matches;
      };
      var touch = media('(any-pointer: coarse)');
      // A browser that names no pointer at all is taken for a computer's.
      var mouse = media('(any-pointer: fine)') || !touch;
      var ways = touch ? ['a tap'] : [];
      if (mouse) ways.push('a click', 'a move of the mouse', 'a key');
      var last = ways.pop();
      var text = 'After its first few seconds, ' +
                 (ways.length ? ways.join(', ') + ' or ' + last : last) + ' ends it';
      return mouse ? text + '; Escape ends it at once.' : text + '.';
    },

    leaveFullScreen: function () {
      if (GlimmoraPage.filling) {
        GlimmoraPage.filling = false;
        GlimmoraPage.note('');
        GlimmoraPage.fullScreenChanged();
        return;
      }
      if (!GlimmoraPage.fullScreenElement()) return;
      var exit = document.exitFullscreen || document.webkitExitFullscreen;
      if (!exit) return;
      var left = exit.call(document);
      if (left && left.catch) left.catch(function () {});
    },

    // A line over the picture for a few seconds; '' takes it away.
    note: function (text) {
      var note = document.getElementById('note');
      clearTimeout(GlimmoraPage.noteTimer);
      note.classList.remove('fading');
      note.textContent = text;
      note.hidden = !text;
      if (!text) return;
      GlimmoraPage.noteTimer = setTimeout(function () {
        note.classList.add('fading');
        GlimmoraPage.noteTimer = setTimeout(function () {
          note.hidden = true;
        }, 1000);
      }, 6000);
    },

    setPaused: function (paused) {
      GlimmoraPage.paused = paused;
      _glimmora_set_paused(paused ? 1 : 0);
      document.body.classList.toggle('paused', paused);
      var control = document.getElementById('pause');
      control.textContent = paused ? 'Play' : 'Pause';
      control.setAttribute('aria-pressed', paused ? 'true' : 'false');
      GlimmoraPage.rouse();
    },

    // With ?awake=1, the screen stays on while the saver is in full screen
    // and seen; otherwise the page never holds it on.
    keepScreenOn: function () {
      if (!GlimmoraPage.keepAwake) return;
      var wanted = GlimmoraPage.inFullScreen() && !document.hidden;
      var held = GlimmoraPage.wakeLock;
      if (!wanted && held) {
        GlimmoraPage.wakeLock = null;
        held.release().catch(function () {});
      }
      if (!wanted || held || GlimmoraPage.wakeLockAsked) return;
      if (!navigator.wakeLock) {
        console.warn('glimmora: this browser cannot keep the screen on (no Screen Wake Lock)');
        return;
      }
      GlimmoraPage.wakeLockAsked = true;
      navigator.wakeLock.request('screen').then(function (lock) {
        GlimmoraPage.wakeLockAsked = false;
        if (GlimmoraPage.wakeLock) return;
        GlimmoraPage.wakeLock = lock;
        lock.addEventListener('release', function () {
          if (GlimmoraPage.wakeLock === lock) GlimmoraPage.wakeLock = null;
        });
        GlimmoraPage.keepScreenOn();  // released at once if no longer wanted
      }, function (error) {
        GlimmoraPage.wakeLockAsked = false;
        console.warn('glimmora: the screen may go off: ' + error.message);
      });
    },

    // The controls fade after a while without the pointer moving, so the
    // page can be a kiosk or a wallpaper.
    wake: function () {
      document.body.classList.remove('quiet');
      clearTimeout(GlimmoraPage.quietTimer);
      GlimmoraPage.quietTimer = setTimeout(function () {
        document.body.classList.add('quiet');
      }, 3000);
    },

    // Installable and offline where served over http(s); the one-file page
    // has nothing beside it to ask for.
    offerOffline: function () {
      if (Module['selfContained'] || !/^https?:$/.test(location.protocol)) return;
      var manifest = document.createElement('link');
      manifest.rel = 'manifest';
      manifest.href = 'manifest.webmanifest';
      document.head.appendChild(manifest);
      var icon = document.querySelector('link[rel="icon"]');
      if (icon) icon.href = 'icon-192.png';
      if (!navigator.serviceWorker || !window.isSecureContext) return;
      // The worker fetches the whole page again to keep it: not while the
      // page starts, but once its first picture is up (or after a while).
      var registered = false;
      GlimmoraPage.afterFirstPicture = function () {
        if (registered) return;
        registered = true;
        navigator.serviceWorker.register('sw.js').catch(function (error) {
          console.warn('glimmora: the page will not work offline: ' + error.message);
        });
      };
      setTimeout(GlimmoraPage.afterFirstPicture, 3000);
    },

    listen: function () {
      var canvas = GlimmoraPage.canvas;
      window.addEventListener('resize', GlimmoraPage.draw);
      var changed = function () {
        if (!GlimmoraPage.filling) GlimmoraPage.fullScreenChanged();
      };
      document.addEventListener('fullscreenchange', changed);
      document.addEventListener('webkitfullscreenchange', changed);
      document.addEventListener('visibilitychange', function () {
        _glimmora_visibility_changed(document.hidden ? 1 : 0);
        GlimmoraPage.keepScreenOn();
        if (!document.hidden) {
          GlimmoraPage.laidOut = false;
          GlimmoraPage.requestDraw();
        }
        GlimmoraPage.rouse();
      });
      window.addEventListener('keydown', function (event) {
        if (GlimmoraPage.inFullScreen()) {
          if (GlimmoraPage.filling && event.key === 'Escape') {
            GlimmoraPage.leaveFullScreen();
            return;
          }
          event.preventDefault();
          _glimmora_input_key(event.keyCode | 0, event.altKey ? 1 : 0);
          GlimmoraPage.rouse();
          return;
        }
        // Space pauses and plays the page in its window; on a button, Space
        // presses the button instead.
        var onControl = event.target && event.target.tagName === 'BUTTON';
        if (event.code === 'Space' && !onControl && !event.repeat) {
          event.preventDefault();
          GlimmoraPage.setPaused(!GlimmoraPage.paused);
        }
      });
      // Mouse, touch and pen alike. A touch or a pen starts where it lands,
      // so the saver measures a swipe from there.
      canvas.addEventListener('pointerdown', function (event) {
        var buttons = [0, 2, 1];  // the page's left, middle, right; the saver's left, right, middle
        var at = GlimmoraPage.position(event);
        if (event.pointerType !== 'mouse') _glimmora_input_move(at[0], at[1]);
        if (event.button >= 0 && event.button <= 2) {
          _glimmora_input_button(buttons[event.button], at[0], at[1]);
        }
        GlimmoraPage.rouse();
      });
      canvas.addEventListener('pointermove', function (event) {
        var at = GlimmoraPage.position(event);
        _glimmora_input_move(at[0], at[1]);
        GlimmoraPage.rouse();
      });
      canvas.addEventListener('contextmenu', function (event) {
        if (GlimmoraPage.inFullScreen()) event.preventDefault();
      });
      window.addEventListener('blur', function () {
        _glimmora_input_focus_lost();
        GlimmoraPage.rouse();
      });
      document.addEventListener('pointermove', GlimmoraPage.wake);
      // A tap on faded controls brings them back and presses nothing: the
      // browser finds what a tap clicks only once the finger is lifted, when
      // the controls are back and take taps again.
      var controls = document.getElementById('controls');
      var swallowClick = false;
      document.addEventListener('pointerdown', function () {
        swallowClick = getComputedStyle(controls).pointerEvents === 'none';
        GlimmoraPage.wake();
      }, true);
      document.addEventListener('click', function (event) {
        if (swallowClick && controls.contains(event.target)) {
          event.stopPropagation();
          event.preventDefault();
        }
        swallowClick = false;
      }, true);
      document.getElementById('full-screen').addEventListener('click',
                                                              GlimmoraPage.enterFullScreen);
      document.getElementById('pause').addEventListener('click', function () {
        GlimmoraPage.setPaused(!GlimmoraPage.paused);
      });
      if (window.matchMedia) {
        var still = window.matchMedia('(prefers-reduced-motion: reduce)');
        var onChange = function () {
          if (still.matches) GlimmoraPage.setPaused(true);
        };
        if (still.addEventListener) still.addEventListener('change', onChange);
      }
    },
  },

  glimmora_page_start__deps: ['$GlimmoraPage'],
  glimmora_page_start: function (simulated, keepAwake) {
    var canvas = document.getElementById('screen');
    GlimmoraPage.canvas = canvas;
    GlimmoraPage.context = canvas.getContext('2d', {alpha: false});
    GlimmoraPage.picture = document.getElementById('picture');
    GlimmoraPage.pictureContext = GlimmoraPage.picture.getContext('2d', {alpha: false});
    GlimmoraPage.stage = document.getElementById('stage');
    GlimmoraPage.keepAwake = keepAwake !== 0;
    GlimmoraPage.listen();
    GlimmoraPage.wake();
    GlimmoraPage.draw();
    // Motion is the user's to allow: with reduced motion asked for, the
    // page starts on a still picture, Play at hand.
    var still = window.matchMedia && window.matchMedia('(prefers-reduced-motion: reduce)').matches;
    GlimmoraPage.setPaused(!!still);
    _glimmora_visibility_changed(document.hidden ? 1 : 0);
    GlimmoraPage.offerOffline();
    window.glimmora = {
      // The page's state: {run, messages, frames, pattern, clock, ticks, paused,
      // hidden, asleep, firstLit (ms from navigation to the first lit picture)}.
      status: function () {
        var state = JSON.parse(UTF8ToString(_glimmora_status()));
        state.firstLit = GlimmoraPage.firstLitAt;
        return state;
      },
      // With ?clock=simulated (the tests' build): runs `ticks` more ticks of
      // the simulated clock; resolves with the tick count once their picture
      // is on the canvas.
      advance: function (ticks) {
        if (!simulated) return Promise.reject(new Error('the page runs on the real clock'));
        var target = _glimmora_advance(ticks | 0);
        GlimmoraPage.rouse();
        return new Promise(function (resolve) {
          GlimmoraPage.waiters.push({target: target, resolve: resolve});
          GlimmoraPage.settle();
        });
      },
    };
  },

  glimmora_page_query__deps: ['malloc'],
  glimmora_page_query: function () {
    var query = window.location.search || '';
    var size = lengthBytesUTF8(query) + 1;
    var text = _malloc(size);
    if (text) stringToUTF8(query, text, size);
    return text;
  },

  glimmora_page_canvas_width__deps: ['$GlimmoraPage'],
  glimmora_page_canvas_width: function () {
    GlimmoraPage.fit();
    return GlimmoraPage.canvas.width;
  },

  glimmora_page_canvas_height__deps: ['$GlimmoraPage'],
  glimmora_page_canvas_height: function () {
    GlimmoraPage.fit();
    return GlimmoraPage.canvas.height;
  },

  glimmora_page_show__deps: ['$GlimmoraPage'],
  glimmora_page_show: function (rgba, width, height, lit) {
    GlimmoraPage.pending = {rgba: rgba, width: width, height: height, lit: lit !== 0};
    GlimmoraPage.requestDraw();
  },

  glimmora_page_fill__deps: ['$GlimmoraPage'],
  glimmora_page_fill: function (x, y, width, height, red, green, blue) {
    var context = GlimmoraPage.context;
    context.fillStyle = 'rgb(' + red + ',' + green + ',' + blue + ')';
    context.fillRect(x, y, width, height);
  },

  $glimmoraFont: function (fontHeight, face, fixedPitch) {
    var family = fixedPitch ? 'monospace' : 'sans-serif';
    if (face) family = '"' + face.replace(/"/g, '') + '", ' + family;
    return (fontHeight > 0 ? fontHeight : 16) + 'px ' + family;
  },

  glimmora_page_text__deps: ['$GlimmoraPage', '$glimmoraFont'],
  glimmora_page_text: function (x, y, text, length, fontHeight, face, fixedPitch, red, green,
                                blue) {
    var context = GlimmoraPage.context;
    context.font = glimmoraFont(fontHeight, UTF8ToString(face), fixedPitch);
    context.textBaseline = 'top';
    context.fillStyle = 'rgb(' + red + ',' + green + ',' + blue + ')';
    context.fillText(UTF8ToString(text, length), x, y);
  },

  glimmora_page_text_mask__deps: ['$glimmoraFont'],
  glimmora_page_text_mask: function (text, length, fontHeight, face, fixedPitch, mask, width,
                                     height) {
    var scratch = document.createElement('canvas');
    scratch.width = width;
    scratch.height = height;
    var context = scratch.getContext('2d');
    context.fillStyle = '#000';
    context.fillRect(0, 0, width, height);
    context.font = glimmoraFont(fontHeight, UTF8ToString(face), fixedPitch);
    context.textBaseline = 'top';
    context.fillStyle = '#fff';
    context.fillText(UTF8ToString(text, length), 0, 0);
    var pixels = context.getImageData(0, 0, width, height).data;
    for (var i = 0; i < width * height; ++i) HEAPU8[mask + i] = pixels[4 * i] >= 128 ? 1 : 0;
  },

  glimmora_page_cursor__deps: ['$GlimmoraPage'],
  glimmora_page_cursor: function (visible) {
    GlimmoraPage.canvas.style.cursor = visible ? '' : 'none';
  },

  glimmora_page_log: function (level, text) {
    var line = UTF8ToString(text);
    if (level >= 2) console.error(line);
    else if (level === 1) console.warn(line);
    else console.info(line);
  },

  glimmora_page_leave_full_screen__deps: ['$GlimmoraPage'],
  glimmora_page_leave_full_screen: function () {
    GlimmoraPage.leaveFullScreen();
  },

  glimmora_page_idle__deps: ['$GlimmoraPage'],
  glimmora_page_idle: function (ticks) {
    GlimmoraPage.ticks = ticks;
    GlimmoraPage.settle();
  },

  glimmora_page_sleep__deps: ['$GlimmoraPage'],
  glimmora_page_sleep: function () {
    Asyncify.handleSleep(function (wakeUp) {
      GlimmoraPage.rouser = wakeUp;
    });
  },

  // A message to a channel of the page's own is a task of its own that
  // comes as soon as the browser is free, where a timer's would wait at
  // least 4 ms once timers nest.
  $glimmoraSoon: function (callback) {
    if (!glimmoraSoon.channel) {
      glimmoraSoon.waiting = [];
      glimmoraSoon.channel = new MessageChannel();
      glimmoraSoon.channel.port1.onmessage = function () {
        glimmoraSoon.waiting.shift()();
      };
    }
    glimmoraSoon.waiting.push(callback);
    glimmoraSoon.channel.port2.postMessage(0);
  },

  glimmora_page_yield__deps: ['$glimmoraSoon'],
  glimmora_page_yield: function () {
    Asyncify.handleSleep(function (wakeUp) {
      glimmoraSoon(function () {
        wakeUp();
      });
    });
  },

  glimmora_page_trouble: function (text) {
    glimmoraTrouble(UTF8ToString(text));
  },
};

mergeInto(LibraryManager.library, LibraryGlimmoraPage);
