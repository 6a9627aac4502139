// The browser view of the simulated board: one WebSocket to veka5-sim (docs/WEB-VIEW.md has its
// messages), the panel drawn from a shadow of the board's frame buffer, the mouse as the finger,
// the beeper, the LEDs, a console on either serial port and the touch areas over the screen.
"use strict";

(() => {
  const PANEL_WIDTH = 800;
  const PANEL_HEIGHT = 480;
  const SCREEN_UPDATE_KIND = 1;
  const RECT_HEADER_BYTES = 13;
  const ENCODING_RAW = 0;
  const ENCODING_DEFLATE = 1;
  const RECONNECT_MS = 1000;
  const SENT_KEPT = 200;
  const TONES_KEPT = 1000;
  const CONSOLE_LINES_KEPT = 4000;
  const CONSOLE_SEND_CHUNK = 1024;
  // Rectangles waiting for the next frame beyond this many are painted as their bounding box.
  const DIRTY_RECTS_KEPT = 64;
  // The beeper at full level through this, so that a square wave does not startle anyone.
  const MASTER_VOLUME = 0.15;
  const AREA_COLOURS = { spot: "#4dd0e1", button: "#ffb74d", slider: "#9ccc65", knob: "#f06292" };
  const OTHER_AREA_COLOUR = "#b0bec5";

  const byId = (id) => document.getElementById(id);
  const clamp = (v, low, high) => Math.min(high, Math.max(low, v));
  const wholeOr = (v, fallback) => (Number.isInteger(v) ? v : fallback);

  // What the tests read; the page keeps it current as it goes.
  const hooks = {
    connected: false,
    framesApplied: 0,
    lastPaintAt: 0,
    tones: [],
    sent: [],
    state: { hello: null, panel: null, leds: null, speed: null, power: null, status: null, overlay: null },
  };
  window.veka5 = hooks;

  const keepLast = (list, count) => {
    if (list.length > count) list.splice(0, list.length - count);
  };

  // ---- The link to the board ----------------------------------------------------------------

  let socket = null;

  function connect() {
    showConnection("connecting", "connecting");
    const ws = new WebSocket(`ws://${location.host}/ws`);
    ws.binaryType = "arraybuffer";
    socket = ws;
    ws.onopen = () => {
      hooks.connected = true;
      showConnection("connected", "connected");
    };
    ws.onmessage = (event) => {
      if (typeof event.data === "string") takeStateMessage(event.data);
      else if (event.data instanceof ArrayBuffer) screen.takeUpdate(event.data);
    };
    ws.onclose = () => {
      if (socket !== ws) return;
      socket = null;
      hooks.connected = false;
      showConnection("closed", "disconnected, retrying");
      forgetConnection();
      setTimeout(connect, RECONNECT_MS);
    };
  }

  function send(text) {
    if (!socket || socket.readyState !== WebSocket.OPEN) return false;
    socket.send(text);
    hooks.sent.push(text);
    keepLast(hooks.sent, SENT_KEPT);
    return true;
  }

  function showConnection(state, text) {
    const element = byId("connection");
    element.dataset.state = state;
    element.textContent = text;
  }

  // What only lasts as long as one connection; the next one starts again from its hello.
  function forgetConnection() {
    finger.cancel();
    beeper.takeTone({ on: false });
    overlay.setAreas([]);
  }

  let noticeTimer = 0;
  function showNotice(text) {
    const element = byId("notice");
    element.textContent = text;
    clearTimeout(noticeTimer);
    noticeTimer = setTimeout(() => (element.textContent = ""), 8000);
  }

  // ---- State messages -----------------------------------------------------------------------

  const stateHandlers = {
    hello(message) {
      const first = hooks.state.hello === null;
      hooks.state.hello = message;
      consoleView.setPorts(Array.isArray(message.ports) ? message.ports : []);
      // The first hello picks the console port shown; from then on it is the user's choice.
      if (first) consoleView.showPort(message.consolePort);
      boardBar.showSpeed(message.speed);
      // A reconnect may reach a new veka5-sim: tell it the page's own settings again.
      finger.resendPressure();
      overlay.resend();
    },
    panel(message) {
      hooks.state.panel = message;
      screen.setBacklight(message.lit === true, clamp(wholeOr(message.brightness, 255), 0, 255));
    },
    leds(message) {
      hooks.state.leds = message;
      byId("led-user").dataset.lit = String(message.user === true);
      byId("led-sd").dataset.lit = String(message.sd === true);
    },
    tone(message) {
      beeper.takeTone(message);
    },
    console(message) {
      if (typeof message.text === "string") consoleView.append(message.port, message.text);
    },
    power(message) {
      hooks.state.power = message;
      byId("power").textContent = message.on === true ? "on" : "off";
    },
    speed(message) {
      hooks.state.speed = message;
      boardBar.showSpeed(message.speed);
    },
    overlay(message) {
      hooks.state.overlay = message;
      overlay.setAreas(Array.isArray(message.areas) ? message.areas : []);
    },
    refused(message) {
      const what = String(message.message ?? "");
      showNotice(`refused "${what}": ${String(message.why ?? "")}`);
      if (what.startsWith("speed")) boardBar.showSpeed(boardBar.reportedSpeed);
    },
    status(message) {
      hooks.state.status = message;
      if (Number.isFinite(message.ms)) byId("virtual-time").textContent = formatVirtualTime(message.ms);
    },
  };

  function takeStateMessage(text) {
    let message;
    try {
      message = JSON.parse(text);
    } catch {
      console.warn("veka5: a message that is not JSON", text.slice(0, 80));
      return;
    }
    if (message === null || typeof message !== "object") return;
    const handler = stateHandlers[message.type];
    if (Object.hasOwn(stateHandlers, message.type)) handler(message);
  }

  function formatVirtualTime(ms) {
    const total = Math.max(0, Math.floor(ms));
    const pad = (v, n) => String(v).padStart(n, "0");
    const hours = Math.floor(total / 3600000);
    const minutes = Math.floor(total / 60000) % 60;
    const seconds = Math.floor(total / 1000) % 60;
    return `${hours}:${pad(minutes, 2)}:${pad(seconds, 2)}.${pad(total % 1000, 3)}`;
  }

  // ---- The screen: a shadow of the frame buffer, painted once per animation frame ------------

  const screen = (() => {
    const canvas = byId("panel");
    const context = canvas.getContext("2d");
    const shadow = new Uint16Array(PANEL_WIDTH * PANEL_HEIGHT);
    let colours = colourTable(true, 255);
    let dirty = [];
    let paintPending = false;
    // Updates are applied strictly in the order they came, though inflating one takes a while.
    let queue = Promise.resolve();

    // The colour the panel shows for each 5-6-5 value, as RGBA bytes read through a 32-bit view,
    // so that one store writes a pixel whatever the machine's byte order.
    function colourTable(lit, brightness) {
      const widen = (v, max) => Math.floor((v * 255) / max);
      const dim = (c) => (lit ? Math.floor((c * brightness) / 255) : 0);
      const level = (bits) => Array.from({ length: 1 << bits }, (_, v) => dim(widen(v, (1 << bits) - 1)));
      const red = level(5);
      const green = level(6);
      const blue = level(5);
      const bytes = new Uint8Array(65536 * 4);
      for (let pixel = 0; pixel < 65536; pixel++) {
        const at = pixel * 4;
        bytes[at] = red[pixel >> 11];
        bytes[at + 1] = green[(pixel >> 5) & 63];
        bytes[at + 2] = blue[pixel & 31];
        bytes[at + 3] = 255;
      }
      return new Uint32Array(bytes.buffer);
    }

    // The rectangles of one update, checked against the panel and the message's own length.
    function parseUpdate(buffer) {
      const view = new DataView(buffer);
      if (buffer.byteLength < 4 || view.getUint8(0) !== SCREEN_UPDATE_KIND) throw new Error("not a screen update");
      const count = view.getUint16(2, true);
      const rects = [];
      let at = 4;
      for (let i = 0; i < count; i++) {
        if (at + RECT_HEADER_BYTES > buffer.byteLength) throw new Error(`rectangle ${i} is cut short`);
        const rect = {
          x: view.getUint16(at, true),
          y: view.getUint16(at + 2, true),
          w: view.getUint16(at + 4, true),
          h: view.getUint16(at + 6, true),
          encoding: view.getUint8(at + 8),
        };
        const length = view.getUint32(at + 9, true);
        at += RECT_HEADER_BYTES;
        if (rect.x + rect.w > PANEL_WIDTH || rect.y + rect.h > PANEL_HEIGHT)
          throw new Error(`rectangle ${i} is off the panel`);
        if (length > buffer.byteLength - at) throw new Error(`rectangle ${i}'s data is cut short`);
        if (rect.encoding === ENCODING_RAW && length !== rect.w * rect.h * 2)
          throw new Error(`rectangle ${i} has ${length} bytes`);
        if (rect.encoding !== ENCODING_RAW && rect.encoding !== ENCODING_DEFLATE)
          throw new Error(`rectangle ${i}'s encoding ${rect.encoding}`);
        rect.data = new Uint8Array(buffer, at, length);
        at += length;
        rects.push(rect);
      }
      if (at !== buffer.byteLength) throw new Error("bytes after the last rectangle");
      return rects;
    }

    // Inflates into exactly the expected size, and gives up as soon as a stream would grow past it.
    async function inflate(data, expected) {
      const stream = new Blob([data]).stream().pipeThrough(new DecompressionStream("deflate-raw"));
      const reader = stream.getReader();
      const out = new Uint8Array(expected);
      let filled = 0;
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        if (value.length > expected - filled) {
          reader.cancel();
          throw new Error("a deflated rectangle holds more than its pixels");
        }
        out.set(value, filled);
        filled += value.length;
      }
      if (filled !== expected) throw new Error("a deflated rectangle holds fewer bytes than its pixels");
      return out;
    }

    async function applyUpdate(buffer) {
      const rects = parseUpdate(buffer);
      const pixels = [];
      for (const rect of rects) {
        pixels.push(rect.encoding === ENCODING_DEFLATE ? await inflate(rect.data, rect.w * rect.h * 2) : rect.data);
      }
      rects.forEach((rect, i) => writeRect(rect, pixels[i]));
      hooks.framesApplied++;
    }

    function writeRect(rect, bytes) {
      const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
      let from = 0;
      for (let row = 0; row < rect.h; row++) {
        let to = (rect.y + row) * PANEL_WIDTH + rect.x;
        for (let column = 0; column < rect.w; column++, from += 2) shadow[to++] = view.getUint16(from, true);
      }
      markDirty(rect);
    }

    function markDirty({ x, y, w, h }) {
      if (w === 0 || h === 0) return;
      dirty.push({ x, y, w, h });
      if (dirty.length > DIRTY_RECTS_KEPT) dirty = [boundingBox(dirty)];
      if (!paintPending) {
        paintPending = true;
        requestAnimationFrame(paint);
      }
    }

    function boundingBox(rects) {
      const left = Math.min(...rects.map((r) => r.x));
      const top = Math.min(...rects.map((r) => r.y));
      const right = Math.max(...rects.map((r) => r.x + r.w));
      const bottom = Math.max(...rects.map((r) => r.y + r.h));
      return { x: left, y: top, w: right - left, h: bottom - top };
    }

    function paint() {
      paintPending = false;
      const rects = dirty;
      dirty = [];
      for (const { x, y, w, h } of rects) {
        const image = context.createImageData(w, h);
        const out = new Uint32Array(image.data.buffer);
        let to = 0;
        for (let row = 0; row < h; row++) {
          let from = (y + row) * PANEL_WIDTH + x;
          for (let column = 0; column < w; column++) out[to++] = colours[shadow[from++]];
        }
        context.putImageData(image, x, y);
      }
      if (rects.length > 0) hooks.lastPaintAt = performance.now();
    }

    const whole = { x: 0, y: 0, w: PANEL_WIDTH, h: PANEL_HEIGHT };
    markDirty(whole);

    return {
      takeUpdate(buffer) {
        queue = queue
          .then(() => applyUpdate(buffer))
          .catch((error) => console.warn("veka5: screen update refused:", error.message));
      },
      setBacklight(lit, brightness) {
        colours = colourTable(lit, brightness);
        markDirty(whole);
      },
    };
  })();

  // ---- The panel's size on the page: whole zooms while they fit ------------------------------

  const layout = (() => {
    const stage = byId("stage");
    const bezel = byId("bezel");
    const panel = byId("panel");
    const overlayCanvas = byId("overlay");

    const sumOf = (style, ...names) => names.reduce((sum, name) => sum + (parseFloat(style[name]) || 0), 0);

    function fit() {
      const stageStyle = getComputedStyle(stage);
      const bezelStyle = getComputedStyle(bezel);
      const width =
        stage.clientWidth -
        sumOf(stageStyle, "paddingLeft", "paddingRight") -
        sumOf(bezelStyle, "paddingLeft", "paddingRight", "borderLeftWidth", "borderRightWidth");
      const height =
        stage.clientHeight -
        sumOf(stageStyle, "paddingTop", "paddingBottom") -
        sumOf(bezelStyle, "paddingTop", "paddingBottom", "borderTopWidth", "borderBottomWidth");
      const scale = Math.min(width / PANEL_WIDTH, height / PANEL_HEIGHT);
      const zoom = scale >= 1 ? Math.floor(scale) : Math.max(scale, 0.05);
      for (const canvas of [panel, overlayCanvas]) {
        canvas.style.width = `${PANEL_WIDTH * zoom}px`;
        canvas.style.height = `${PANEL_HEIGHT * zoom}px`;
      }
      // The overlay is drawn at the screen's own resolution so that its labels stay sharp.
      const ratio = window.devicePixelRatio || 1;
      overlayCanvas.width = Math.max(1, Math.round(PANEL_WIDTH * zoom * ratio));
      overlayCanvas.height = Math.max(1, Math.round(PANEL_HEIGHT * zoom * ratio));
      overlay.redraw();
    }

    return {
      start() {
        new ResizeObserver(fit).observe(stage);
        window.addEventListener("resize", fit);
        fit();
      },
    };
  })();

  // ---- The finger --------------------------------------------------------------------------

  const finger = (() => {
    const surface = byId("overlay");
    const panel = byId("panel");
    const pressure = byId("pressure");
    const pressureShown = byId("pressure-value");
    let pointer = null;
    let last = null;
    let pendingMove = null;
    let moveFramePending = false;
    let pressureChosen = false;

    function panelPixel(event) {
      const box = panel.getBoundingClientRect();
      const x = Math.floor(((event.clientX - box.left) * PANEL_WIDTH) / box.width);
      const y = Math.floor(((event.clientY - box.top) * PANEL_HEIGHT) / box.height);
      return { x: clamp(x, 0, PANEL_WIDTH - 1), y: clamp(y, 0, PANEL_HEIGHT - 1) };
    }

    function sendMove() {
      if (pendingMove && (pendingMove.x !== last.x || pendingMove.y !== last.y)) {
        send(`move ${pendingMove.x} ${pendingMove.y}`);
        last = pendingMove;
      }
      pendingMove = null;
    }

    function lift(event) {
      if (event.pointerId !== pointer) return;
      sendMove();
      pointer = null;
      send("up");
    }

    surface.addEventListener("pointerdown", (event) => {
      if (pointer !== null || (event.pointerType === "mouse" && event.button !== 0)) return;
      event.preventDefault();
      pointer = event.pointerId;
      surface.setPointerCapture(pointer);
      last = panelPixel(event);
      send(`down ${last.x} ${last.y}`);
    });
    surface.addEventListener("pointermove", (event) => {
      if (event.pointerId !== pointer) return;
      pendingMove = panelPixel(event);
      if (!moveFramePending) {
        moveFramePending = true;
        requestAnimationFrame(() => {
          moveFramePending = false;
          if (pointer !== null) sendMove();
        });
      }
    });
    surface.addEventListener("pointerup", lift);
    surface.addEventListener("pointercancel", lift);
    surface.addEventListener("lostpointercapture", lift);
    surface.addEventListener("contextmenu", (event) => event.preventDefault());

    pressure.addEventListener("input", () => (pressureShown.value = pressure.value));
    pressure.addEventListener("change", () => {
      pressureChosen = true;
      send(`pressure ${pressure.value}`);
    });

    return {
      cancel() {
        pointer = null;
        pendingMove = null;
      },
      resendPressure() {
        if (pressureChosen) send(`pressure ${pressure.value}`);
      },
    };
  })();

  // ---- The beeper --------------------------------------------------------------------------

  const beeper = (() => {
    const button = byId("sound");
    const speaker = byId("speaker");
    let audio = null;
    let soundOn = false;
    let tone = null;
    let voice = null;

    function stopVoice() {
      if (!voice) return;
      voice.oscillator.stop();
      voice.oscillator.disconnect();
      voice.gain.disconnect();
      voice = null;
    }

    function updateVoice() {
      if (!soundOn || !audio || !tone) {
        stopVoice();
        return;
      }
      if (!voice) {
        const oscillator = audio.createOscillator();
        oscillator.type = "square";
        const gain = audio.createGain();
        oscillator.connect(gain).connect(audio.destination);
        oscillator.start();
        voice = { oscillator, gain };
      }
      const now = audio.currentTime;
      voice.oscillator.frequency.setValueAtTime(clamp(tone.hz, 1, audio.sampleRate / 2), now);
      voice.gain.gain.setValueAtTime((tone.level / 255) * MASTER_VOLUME, now);
    }

    button.addEventListener("click", () => {
      soundOn = !soundOn;
      // Browsers start audio only from a gesture such as this click.
      if (soundOn) {
        audio ??= new AudioContext();
        audio.resume();
      }
      button.setAttribute("aria-pressed", String(soundOn));
      button.textContent = soundOn ? "Sound on" : "Sound off";
      updateVoice();
    });

    return {
      takeTone(message) {
        const now = performance.now();
        const open = hooks.tones.at(-1);
        if (tone && open && open.stoppedAt === null) open.stoppedAt = now;
        tone = null;
        if (message.on === true) {
          tone = {
            hz: Number.isFinite(message.hz) ? message.hz : 0,
            level: clamp(Number.isFinite(message.level) ? message.level : 0, 0, 255),
            external: message.external === true,
          };
          hooks.tones.push({ ...tone, startedAt: now, stoppedAt: null });
          keepLast(hooks.tones, TONES_KEPT);
        }
        speaker.dataset.sounding = String(tone !== null);
        speaker.title = tone
          ? `Beeper: ${tone.hz} Hz, level ${tone.level}${tone.external ? ", external" : ""}`
          : "Beeper";
        updateVoice();
      },
    };
  })();

  // ---- The console -------------------------------------------------------------------------

  const consoleView = (() => {
    const element = byId("console");
    const portSelect = byId("console-port");
    const attachment = byId("console-attachment");
    const doneText = document.createTextNode("");
    const openLine = document.createTextNode("");
    element.append(doneText, openLine);

    const newBuffer = () => ({ lines: [], current: "", afterCarriageReturn: false, trimmed: false });
    const buffers = [newBuffer(), newBuffer()];
    let ports = [];
    let shown = 0;
    let linesShown = 0;
    let renderPending = false;

    // Control bytes shown as their symbols, so that nothing the controller sends is invisible.
    function visible(code) {
      if (code < 0x20) return String.fromCharCode(0x2400 + code);
      if (code === 0x7f) return "\u2421";
      if (code >= 0x80 && code < 0xa0) return "\u00b7";
      return String.fromCharCode(code);
    }

    function append(port, text) {
      if (port !== 0 && port !== 1) return;
      const buffer = buffers[port];
      const endLine = () => {
        buffer.lines.push(buffer.current);
        buffer.current = "";
      };
      let current = "";
      for (let i = 0; i < text.length; i++) {
        const code = text.charCodeAt(i);
        const afterCarriageReturn = buffer.afterCarriageReturn;
        buffer.afterCarriageReturn = code === 0x0d;
        if (code === 0x0d || (code === 0x0a && !afterCarriageReturn)) {
          buffer.current += current;
          current = "";
          endLine();
        } else if (code === 0x0a) {
          // The line feed of a CR LF: the carriage return has broken the line already.
        } else if (code === 0x08) {
          buffer.current += current;
          current = "";
          buffer.current = buffer.current.slice(0, -1);
        } else if (code === 0x09) {
          current += "\t";
        } else {
          current += visible(code & 0xff);
        }
      }
      buffer.current += current;
      // Trimmed in steps, so that the shown text is rebuilt only now and then.
      if (buffer.lines.length > CONSOLE_LINES_KEPT * 1.1) {
        buffer.lines.splice(0, buffer.lines.length - CONSOLE_LINES_KEPT);
        buffer.trimmed = true;
      }
      if (port === shown) scheduleRender();
    }

    function scheduleRender() {
      if (renderPending) return;
      renderPending = true;
      requestAnimationFrame(render);
    }

    function render() {
      renderPending = false;
      const buffer = buffers[shown];
      const atBottom = element.scrollTop + element.clientHeight >= element.scrollHeight - 4;
      const joined = (lines) => lines.map((line) => line + "\n").join("");
      if (buffer.trimmed || linesShown > buffer.lines.length) {
        doneText.data = joined(buffer.lines);
        buffer.trimmed = false;
      } else if (linesShown < buffer.lines.length) {
        doneText.appendData(joined(buffer.lines.slice(linesShown)));
      }
      linesShown = buffer.lines.length;
      openLine.data = buffer.current;
      if (atBottom) element.scrollTop = element.scrollHeight;
    }

    function writable() {
      return ports[shown] === null;
    }

    function showAttachment() {
      const host = ports[shown];
      element.dataset.writable = String(writable());
      if (host === null) attachment.textContent = `port ${shown}: this page (type here)`;
      else if (typeof host === "string") attachment.textContent = `port ${shown}: ${host}`;
      else attachment.textContent = `port ${shown}: waiting for the board`;
    }

    function showPort(port) {
      if (port !== 0 && port !== 1) return;
      shown = port;
      portSelect.value = String(port);
      doneText.data = "";
      linesShown = 0;
      buffers[port].trimmed = true;
      showAttachment();
      render();
      element.scrollTop = element.scrollHeight;
    }

    // A byte per character of Latin-1, as the console shows them; anything beyond it is a '?'.
    const bytesOf = (text) =>
      Array.from(text, (ch) => (ch.charCodeAt(0) <= 0xff && ch.length === 1 ? ch.charCodeAt(0) : 0x3f));

    function sendBytes(bytes) {
      for (let start = 0; start < bytes.length; start += CONSOLE_SEND_CHUNK) {
        const hex = bytes
          .slice(start, start + CONSOLE_SEND_CHUNK)
          .map((b) => b.toString(16).toUpperCase().padStart(2, "0"))
          .join("");
        send(`send ${shown} ${hex}`);
      }
    }

    const namedKeys = { Enter: 0x0d, Backspace: 0x08, Escape: 0x1b, Tab: 0x09 };

    element.addEventListener("keydown", (event) => {
      if (!writable() || event.isComposing || event.metaKey) return;
      // Ctrl or Alt alone are the browser's shortcuts; both together are AltGr typing a character.
      if (event.ctrlKey !== event.altKey) return;
      let bytes = null;
      if (Object.hasOwn(namedKeys, event.key)) bytes = [namedKeys[event.key]];
      else if ([...event.key].length === 1) bytes = bytesOf(event.key);
      if (!bytes) return;
      event.preventDefault();
      sendBytes(bytes);
    });
    element.addEventListener("paste", (event) => {
      if (!writable()) return;
      event.preventDefault();
      const text = event.clipboardData.getData("text/plain").replace(/\r\n|\n/g, "\r");
      sendBytes(bytesOf(text));
    });
    portSelect.addEventListener("change", () => showPort(Number(portSelect.value)));

    showAttachment();
    return {
      append,
      showPort,
      setPorts(list) {
        ports = [0, 1].map((i) => (list[i] === null || typeof list[i] === "string" ? list[i] : undefined));
        showAttachment();
      },
    };
  })();

  // ---- The touch areas over the screen ---------------------------------------------------------

  const overlay = (() => {
    const canvas = byId("overlay");
    const context = canvas.getContext("2d");
    const toggle = byId("overlay-toggle");
    const AREAS_KEPT = 4096;
    let on = false;
    let areas = [];

    function checkedArea(area) {
      if (area === null || typeof area !== "object") return null;
      const edges = [area.left, area.top, area.right, area.bottom];
      if (!edges.every(Number.isInteger) || !Number.isInteger(area.index)) return null;
      const left = clamp(area.left, 0, PANEL_WIDTH - 1);
      const right = clamp(area.right, 0, PANEL_WIDTH - 1);
      const top = clamp(area.top, 0, PANEL_HEIGHT - 1);
      const bottom = clamp(area.bottom, 0, PANEL_HEIGHT - 1);
      if (right < left || bottom < top) return null;
      const label = Number.isInteger(area.slider) ? `${area.index} (${area.kind} ${area.slider})` : String(area.index);
      const colour = Object.hasOwn(AREA_COLOURS, area.kind) ? AREA_COLOURS[area.kind] : OTHER_AREA_COLOUR;
      return { left, top, right, bottom, label, colour, disabled: area.disabled === true };
    }

    function redraw() {
      context.setTransform(1, 0, 0, 1, 0, 0);
      context.clearRect(0, 0, canvas.width, canvas.height);
      if (!on) return;
      const scaleX = canvas.width / PANEL_WIDTH;
      const scaleY = canvas.height / PANEL_HEIGHT;
      const ratio = window.devicePixelRatio || 1;
      const line = Math.max(1, Math.round(Math.min(scaleX, scaleY)));
      const fontSize = Math.round(11 * ratio);
      context.font = `600 ${fontSize}px system-ui, "DejaVu Sans", sans-serif`;
      context.textBaseline = "top";
      for (const area of areas) {
        const left = Math.round(area.left * scaleX);
        const top = Math.round(area.top * scaleY);
        const right = Math.round((area.right + 1) * scaleX);
        const bottom = Math.round((area.bottom + 1) * scaleY);
        context.strokeStyle = area.colour;
        context.lineWidth = line;
        context.setLineDash(area.disabled ? [4 * line, 3 * line] : []);
        context.strokeRect(left + line / 2, top + line / 2, right - left - line, bottom - top - line);
        // A dark line just inside keeps the outline visible on a screen of the same colour.
        if (right - left > 4 * line && bottom - top > 4 * line) {
          context.strokeStyle = "rgba(0, 0, 0, 0.55)";
          context.strokeRect(left + 1.5 * line, top + 1.5 * line, right - left - 3 * line, bottom - top - 3 * line);
        }
        const pad = Math.round(2 * ratio);
        const width = Math.ceil(context.measureText(area.label).width) + 2 * pad;
        context.fillStyle = area.colour;
        context.fillRect(left, top, width, fontSize + 2 * pad);
        context.fillStyle = "#101214";
        context.fillText(area.label, left + pad, top + pad);
      }
    }

    function showLegend() {
      const legend = byId("legend");
      const entry = (text, colour, dashed) => {
        const item = document.createElement("li");
        const swatch = document.createElement("i");
        swatch.style.borderColor = colour;
        if (dashed) swatch.className = "dashed";
        item.append(swatch, text);
        return item;
      };
      for (const [kind, colour] of Object.entries(AREA_COLOURS)) legend.append(entry(kind, colour, false));
      legend.append(entry("disabled", OTHER_AREA_COLOUR, true));
    }

    toggle.addEventListener("click", () => {
      on = !on;
      toggle.setAttribute("aria-pressed", String(on));
      toggle.textContent = on ? "Hide areas" : "Show areas";
      send(on ? "overlay on" : "overlay off");
      if (!on) areas = [];
      redraw();
    });

    showLegend();
    return {
      redraw,
      setAreas(list) {
        areas = on ? list.slice(0, AREAS_KEPT).map(checkedArea).filter(Boolean) : [];
        redraw();
      },
      resend() {
        if (on) send("overlay on");
      },
    };
  })();

  // ---- The bar: restart, speed, what the board reports ------------------------------------

  const boardBar = (() => {
    const select = byId("speed");
    const bar = {
      reportedSpeed: null,
      showSpeed(speed) {
        if (!Number.isInteger(speed) || speed < 0) return;
        bar.reportedSpeed = speed;
        const value = speed === 0 ? "max" : String(speed);
        if (![...select.options].some((option) => option.value === value)) {
          const option = new Option(`${value}x`, value);
          option.dataset.reported = "true";
          select.add(option);
        }
        select.value = value;
      },
    };
    select.addEventListener("change", () => send(`speed ${select.value}`));
    byId("restart").addEventListener("click", () => send("restart"));
    return bar;
  })();

  layout.start();
  connect();
})();
