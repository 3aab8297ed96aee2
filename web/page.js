// The page's script, linked into index.js as a library of the program's
// JavaScript functions (their C declarations: platform/web/PageBridge.h).
// It owns the canvas, the "Full screen" control and the listeners; the
// program owns everything the saver decides, and the letterbox rule.
var LibraryGlimmoraPage = {
  $GlimmoraPage: {
    canvas: null,
    context: null,
    // The last picture shown, at its own size: drawn again when the page
    // changes size, whatever the program is doing.
    frame: null,
    frameContext: null,
    hasFrame: false,
    laidOut: false,
    ticks: 0,
    waiters: [],
    quietTimer: 0,

    // Keeps the canvas's pixels one for one with the device's.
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

    // The picture in the place the program's letterbox rule gives, the
    // bars around it black.
    draw: function () {
      GlimmoraPage.fit();
      var canvas = GlimmoraPage.canvas;
      var context = GlimmoraPage.context;
      if (!GlimmoraPage.laidOut) {
        context.fillStyle = '#000';
        context.fillRect(0, 0, canvas.width, canvas.height);
        GlimmoraPage.laidOut = true;
      }
      if (!GlimmoraPage.hasFrame) return;
      var frame = GlimmoraPage.frame;
      var place = _glimmora_place(frame.width, frame.height, canvas.width, canvas.height) >> 2;
      context.imageSmoothingEnabled = false;
      context.drawImage(frame, 0, 0, frame.width, frame.height, HEAP32[place],
                        HEAP32[place + 1], HEAP32[place + 2], HEAP32[place + 3]);
    },

    // Canvas coordinates in device pixels, as the saver's window has them.
    position: function (event) {
      var ratio = window.devicePixelRatio || 1;
      return [Math.max(0, Math.round(event.offsetX * ratio)),
              Math.max(0, Math.round(event.offsetY * ratio))];
    },

    inFullScreen: function () {
      return document.fullscreenElement === GlimmoraPage.canvas;
    },

    // The control fades after a while without the pointer moving, so the
    // page can be a kiosk or a wallpaper.
    wake: function () {
      document.body.classList.remove('quiet');
      clearTimeout(GlimmoraPage.quietTimer);
      GlimmoraPage.quietTimer = setTimeout(function () {
        document.body.classList.add('quiet');
      }, 3000);
    },

    listen: function () {
      var canvas = GlimmoraPage.canvas;
      window.addEventListener('resize', GlimmoraPage.draw);
      document.addEventListener('fullscreenchange', function () {
        _glimmora_full_screen_changed(GlimmoraPage.inFullScreen() ? 1 : 0);
        GlimmoraPage.draw();
      });
      window.addEventListener('keydown', function (event) {
        if (!GlimmoraPage.inFullScreen()) return;
        event.preventDefault();
        _glimmora_input_key(event.keyCode | 0, event.altKey ? 1 : 0);
      });
      canvas.addEventListener('mousedown', function (event) {
        var buttons = [0, 2, 1];  // the page's left, middle, right; the saver's left, right, middle
        if (event.button < 0 || event.button > 2) return;
        var at = GlimmoraPage.position(event);
        _glimmora_input_button(buttons[event.button], at[0], at[1]);
      });
      canvas.addEventListener('mousemove', function (event) {
        var at = GlimmoraPage.position(event);
        _glimmora_input_move(at[0], at[1]);
      });
      canvas.addEventListener('contextmenu', function (event) {
        if (GlimmoraPage.inFullScreen()) event.preventDefault();
      });
      window.addEventListener('blur', function () {
        _glimmora_input_focus_lost();
      });
      document.addEventListener('mousemove', GlimmoraPage.wake);
      var control = document.getElementById('full-screen');
      if (control) {
        control.addEventListener('click', function () {
          if (!canvas.requestFullscreen) {
            console.warn('glimmora: this browser has no full screen for the page');
            return;
          }
          canvas.requestFullscreen({navigationUI: 'hide'}).catch(function (error) {
            console.warn('glimmora: full screen refused: ' + error.message);
          });
        });
      }
    },
  },

  glimmora_page_start__deps: ['$GlimmoraPage'],
  glimmora_page_start: function (simulated) {
    var canvas = document.getElementById('screen');
    GlimmoraPage.canvas = canvas;
    GlimmoraPage.context = canvas.getContext('2d', {alpha: false});
    GlimmoraPage.frame = document.createElement('canvas');
    GlimmoraPage.frameContext = GlimmoraPage.frame.getContext('2d');
    GlimmoraPage.listen();
    GlimmoraPage.wake();
    GlimmoraPage.draw();
    window.glimmora = {
      // The page's state: {run, messages, frames, pattern, simulated, ticks}.
      status: function () {
        return JSON.parse(UTF8ToString(_glimmora_status()));
      },
      // With ?clock=simulated: runs `ticks` more ticks of the simulated clock;
      // resolves with the tick count once their picture is on the canvas.
      advance: function (ticks) {
        if (!simulated) return Promise.reject(new Error('the page runs on the real clock'));
        var target = _glimmora_advance(ticks | 0);
        return new Promise(function (resolve) {
          if (GlimmoraPage.ticks >= target && ticks <= 0) resolve(GlimmoraPage.ticks);
          else GlimmoraPage.waiters.push({target: target, resolve: resolve});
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
  glimmora_page_show: function (rgba, width, height) {
    var frame = GlimmoraPage.frame;
    if (frame.width !== width || frame.height !== height) {
      frame.width = width;
      frame.height = height;
      GlimmoraPage.laidOut = false;
    }
    var pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
    GlimmoraPage.frameContext.putImageData(new ImageData(pixels, width, height), 0, 0);
    GlimmoraPage.hasFrame = true;
    GlimmoraPage.draw();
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

  glimmora_page_leave_full_screen: function () {
    if (document.fullscreenElement && document.exitFullscreen) {
      document.exitFullscreen().catch(function () {});
    }
  },

  glimmora_page_idle__deps: ['$GlimmoraPage'],
  glimmora_page_idle: function (ticks) {
    GlimmoraPage.ticks = ticks;
    GlimmoraPage.waiters = GlimmoraPage.waiters.filter(function (waiter) {
      if (waiter.target > ticks) return true;
      waiter.resolve(ticks);
      return false;
    });
  },
};

mergeInto(LibraryManager.library, LibraryGlimmoraPage);
