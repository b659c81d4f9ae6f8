// The benchmark's site on 127.0.0.1: one handler served over HTTP/2 and over HTTP/1.1 (TLS
// both). Every response carries `Content-Id` in that letter case, which HTTP/1.1 keeps on the
// wire (so the relay adds its header to every later request) and HTTP/2 lowers.
//   node bench_site.js <cert.pem> <key.pem> <pdf file> <apps node_modules dir>
// Prints "PORTS <h2> <h1>" once listening and "REPORT <json>" for each report of a page. A line
// "SCENE <name> <arg>" on stdin picks the start page served from then on (answered
// "OK <name>"): images <count>, body <MiB>, media <seconds>, app.
'use strict';
const fs = require('fs');
const http2 = require('http2');
const https = require('https');
const path = require('path');

const [cert, key, pdfFile, modules] = process.argv.slice(2);
const png = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==', 'base64');
const MiB = 1 << 20;
const zeros = Buffer.alloc(MiB);
// Media answers give at most this much per range request, as large media servers do.
const RANGE_CAP = 256 * 1024;

let scene = {name: 'images', arg: 0};
let served = 0;
let relayed = 0;
let requests = 0;
let media = wav(10);

// The page reports with fetch('/report?...'): its query goes out as one REPORT line.
const REPORT = `function report(fields) {
  fetch('/report?' + new URLSearchParams(fields), {cache: 'no-store'});
}`;

function imagesPage(count) {
  let images = '';
  for (let i = 0; i < count; i++) images += `<img src="/img/${i}.png" width="8" height="8">`;
  return `<!doctype html><title>images</title><body>${images}<script>${REPORT}
addEventListener('load', () => setTimeout(() => {
  report({load_ms: performance.getEntriesByType('navigation')[0].loadEventStart.toFixed(1)});
}, 0));
</script>`;
}

function bodyPage(mib) {
  return `<!doctype html><title>body</title><script>${REPORT}
(async () => {
  const start = performance.now();
  const reader = (await fetch('/body?mib=${mib}', {cache: 'no-store'})).body.getReader();
  let bytes = 0;
  for (;;) {
    const {done, value} = await reader.read();
    if (done) break;
    bytes += value.length;
  }
  report({load_ms: (performance.now() - start).toFixed(1), bytes});
})();
</script>`;
}

function mediaPage() {
  return `<!doctype html><title>media</title><video id="a" muted playsinline preload="auto"></video><script>${REPORT}
const a = document.getElementById('a');
a.muted = true;
const start = performance.now();
a.defaultPlaybackRate = 16;
a.playbackRate = 16;
a.addEventListener('ended', () => report({load_ms: (performance.now() - start).toFixed(1)}));
a.addEventListener('error', () => report({error: String(a.error && a.error.code)}));
a.src = '/media.wav';
a.play().catch((e) => report({error: String(e)}));
</script>`;
}

// pdf.js's viewer component on a multi-page document; reports when the first page is drawn.
function appPage() {
  return `<!doctype html><title>pdf viewer</title>
<link rel="stylesheet" href="/modules/pdfjs-dist/web/pdf_viewer.css">
<style>#box { position: absolute; inset: 0; overflow: auto; }</style>
<div id="box"><div id="viewer" class="pdfViewer"></div></div>
<script type="module">${REPORT}
const lib = await import('/modules/pdfjs-dist/build/pdf.mjs');
lib.GlobalWorkerOptions.workerSrc = '/modules/pdfjs-dist/build/pdf.worker.mjs';
globalThis.pdfjsLib = lib;
const {EventBus, PDFLinkService, PDFViewer} = await import('/modules/pdfjs-dist/web/pdf_viewer.mjs');
const eventBus = new EventBus();
const linkService = new PDFLinkService({eventBus});
const viewer = new PDFViewer({container: document.getElementById('box'), eventBus, linkService});
linkService.setViewer(viewer);
let drawn = false;
eventBus.on('pagerendered', () => {
  if (drawn) return;
  drawn = true;
  requestAnimationFrame(() => report({load_ms: performance.now().toFixed(1)}));
});
const doc = await lib.getDocument({url: '/doc.pdf',
    standardFontDataUrl: '/modules/pdfjs-dist/standard_fonts/'}).promise;
viewer.setDocument(doc);
linkService.setDocument(doc);
</script>`;
}

function startPage() {
  switch (scene.name) {
    case 'body': return bodyPage(Number(scene.arg));
    case 'media': return mediaPage();
    case 'app': return appPage();
    default: return imagesPage(Number(scene.arg));
  }
}

// A silent 16-bit stereo WAV of |seconds|.
function wav(seconds) {
  const rate = 44100, channels = 2, bytes = rate * channels * 2 * seconds;
  const header = Buffer.alloc(44);
  header.write('RIFF', 0);
  header.writeUInt32LE(36 + bytes, 4);
  header.write('WAVEfmt ', 8);
  header.writeUInt32LE(16, 16);
  header.writeUInt16LE(1, 20);
  header.writeUInt16LE(channels, 22);
  header.writeUInt32LE(rate, 24);
  header.writeUInt32LE(rate * channels * 2, 28);
  header.writeUInt16LE(channels * 2, 32);
  header.writeUInt16LE(16, 34);
  header.write('data', 36);
  header.writeUInt32LE(bytes, 40);
  return Buffer.concat([header, Buffer.alloc(bytes)]);
}

function sendBody(res, mib) {
  res.writeHead(200, {'Content-Type': 'application/octet-stream',
                      'Content-Length': String(mib * MiB)});
  let left = mib;
  const more = () => {
    while (left > 0) {
      left--;
      if (!res.write(zeros)) return res.once('drain', more);
    }
    res.end();
  };
  more();
}

function sendRange(req, res, data, type) {
  const m = /^bytes=(\d+)-(\d*)$/.exec(req.headers['range'] || '');
  if (!m) {
    res.writeHead(200, {'Content-Type': type, 'Content-Length': String(data.length),
                        'Accept-Ranges': 'bytes'});
    return res.end(data);
  }
  const first = Number(m[1]);
  const asked = m[2] ? Number(m[2]) : data.length - 1;
  const last = Math.min(asked, data.length - 1, first + RANGE_CAP - 1);
  res.writeHead(206, {'Content-Type': type, 'Accept-Ranges': 'bytes',
                      'Content-Range': `bytes ${first}-${last}/${data.length}`,
                      'Content-Length': String(last - first + 1)});
  res.end(data.subarray(first, last + 1));
}

const TYPES = {'.mjs': 'text/javascript', '.js': 'text/javascript', '.css': 'text/css',
               '.svg': 'image/svg+xml', '.pfb': 'application/octet-stream',
               '.ttf': 'font/ttf', '.bcmap': 'application/octet-stream'};

function sendModule(res, rel) {
  const file = path.join(modules, path.normalize(rel).replace(/^(\.\.[/\\])+/, ''));
  fs.readFile(file, (err, data) => {
    if (err) {
      res.writeHead(404);
      return res.end();
    }
    res.writeHead(200, {'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream'});
    res.end(data);
  });
}

function handle(req, res) {
  const url = new URL(req.url, 'https://bench');
  requests++;
  if (req.headers['content-id'] !== undefined) relayed++;
  res.setHeader('Cache-Control', 'no-store');
  res.setHeader('Content-Id', 'bench-' + (++served));
  if (url.pathname === '/aurelith/') {
    relayed = 0;
    requests = 0;
    res.writeHead(200, {'Content-Type': 'text/html; charset=utf-8'});
    res.end(startPage());
  } else if (url.pathname.startsWith('/img/')) {
    res.writeHead(200, {'Content-Type': 'image/png'});
    res.end(png);
  } else if (url.pathname === '/report') {
    const fields = Object.fromEntries(url.searchParams);
    // The report itself is not counted: it follows the page's last request.
    fields.requests = requests - 1;
    fields.relayed = relayed - (req.headers['content-id'] !== undefined ? 1 : 0);
    fields.protocol = req.httpVersion;
    process.stdout.write('REPORT ' + JSON.stringify(fields) + '\n');
    res.writeHead(204);
    res.end();
  } else if (url.pathname === '/body') {
    sendBody(res, Number(url.searchParams.get('mib')));
  } else if (url.pathname === '/media.wav') {
    sendRange(req, res, media, 'audio/wav');
  } else if (url.pathname === '/doc.pdf') {
    res.writeHead(200, {'Content-Type': 'application/pdf'});
    res.end(fs.readFileSync(pdfFile));
  } else if (url.pathname.startsWith('/modules/')) {
    sendModule(res, url.pathname.slice('/modules/'.length));
  } else {
    res.writeHead(404);
    res.end();
  }
}

const tls = {cert: fs.readFileSync(cert), key: fs.readFileSync(key)};
const h2 = http2.createSecureServer(tls, handle);
h2.on('sessionError', () => {});
const h1 = https.createServer({...tls, keepAlive: true}, handle);
h1.on('clientError', (err, socket) => socket.destroy());

require('readline').createInterface({input: process.stdin}).on('line', (line) => {
  const [word, name, arg] = line.split(' ');
  if (word !== 'SCENE') return;
  scene = {name, arg};
  if (name === 'media') media = wav(Number(arg));
  process.stdout.write('OK ' + name + '\n');
});

h2.listen(0, '127.0.0.1', () => h1.listen(0, '127.0.0.1', () => {
  process.stdout.write(`PORTS ${h2.address().port} ${h1.address().port}\n`);
}));
