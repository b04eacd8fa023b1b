// The page around the game: checks for WebGL, turns the page's address into
// the program's arguments, starts the sound on the first gesture and keeps
// what a scripted run wrote for whoever asked for it.
//
// Address: ?demo plays the built-in tour; ?script=TEXT plays a script (its
// lines, URL-encoded); seed=N, lang=xx as on the desktop. A scripted run
// writes its trace; when it ends, window.lovrelleRun holds
// {status, trace, shots} (shots: the demo's file names in /shots).
// ?driven: see below.
'use strict';
(function () {
  const canvas = document.getElementById('canvas');
  const say = (text) => {
    const m = document.getElementById('message');
    m.textContent = text;
    m.style.display = 'flex';
    canvas.style.display = 'none';
  };
  // A browser with no WebGL at all is told so at once; one that has it but
  // cannot start it for the canvas is told by the program (lovrelleNoWebGL).
  // (A context made here only to ask would cost the first picture ~50 ms.)
  if (!self.WebGLRenderingContext) {
    say('This browser cannot show the game: it has no WebGL. ' +
        'Try another browser, or turn on hardware acceleration in this one.');
    return;
  }

  const query = new URLSearchParams(location.search);
  const args = [];
  const scripted = query.has('demo') || query.has('script');
  if (query.has('demo')) args.push('--demo');
  if (query.has('script')) args.push('--script', '/run/script.txt');
  if (scripted) args.push('--trace', '/run/trace.jsonl');
  for (const name of ['seed', 'lang']) if (query.has(name)) args.push('--' + name, query.get(name));
  if (query.has('verbose')) args.push('--verbose');

  // Browsers start sound only after a gesture: the audio context SDL made
  // runs from the first touch, click or key on.
  const resumeAudio = () => {
    const ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (ctx && ctx.state !== 'running') ctx.resume();
  };
  for (const type of ['pointerdown', 'touchstart', 'touchend', 'mousedown', 'keydown'])
    window.addEventListener(type, resumeAudio, { capture: true, passive: true });

  // A driven run (?driven, for tests): the program asks for each of the
  // script's touches as a real touch on the canvas (Module.lovrelleWanted),
  // which is done with once one of that kind has come.
  const driven = query.has('driven') && scripted;
  const kindOf = { touchstart: 'down', touchmove: 'move', touchend: 'up' };
  for (const type of Object.keys(kindOf)) {
    canvas.addEventListener(type, () => {
      const w = Module.lovrelleWanted;
      if (w && w.kind === kindOf[type]) Module.lovrelleWanted = null;
    }, { capture: true, passive: true });
  }

  window.Module = {
    canvas,
    lovrelleDriven: driven,
    lovrelleWanted: null,
    noInitialRun: true,
    print: (text) => console.log(text),
    // The game's warnings (a damaged file, no sound) are not page errors.
    printErr: (text) => console.warn(text),
    onRuntimeInitialized() {
      Module.FS.mkdir('/run');
      if (query.has('script')) Module.FS.writeFile('/run/script.txt', query.get('script'));
      Module.callMain(args);
    },
    lovrelleNoWebGL() {
      say('This browser could not start WebGL for the game. ' +
          'Try another browser, or turn on hardware acceleration in this one.');
    },
    lovrelleEnded(status) {
      const FS = Module.FS;
      const read = (path) => (FS.analyzePath(path).exists ? FS.readFile(path, { encoding: 'utf8' }) : '');
      const shots = FS.analyzePath('/shots').exists
        ? FS.readdir('/shots').filter((n) => n.endsWith('.png')).sort() : [];
      window.lovrelleRun = { status, trace: read('/run/trace.jsonl'), shots };
      if (typeof window.lovrelleAsk === 'function') window.lovrelleAsk({ kind: 'end' });
    },
  };
  // The page as an app (web/app/app.js); a scripted run keeps nothing.
  if (window.LovrelleApp) LovrelleApp.attach(Module, {keep: !scripted});
  const script = document.createElement('script');
  script.src = 'lovrelle.js';
  document.body.appendChild(script);
})();
