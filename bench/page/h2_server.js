// An HTTP/2 (TLS) site on 127.0.0.1 for the page benchmark: a page with 200 images, each its
// own request, nothing cacheable; every response carries a Content-Id, so the relay is busy.
// Prints "PORT <n>" once listening and "LOADED <page load ms>" for each report of the page. A line
// "IMAGES <n>" on stdin changes the count for the pages served after it (answered "OK <n>").
//   node h2_server.js <cert.pem> <key.pem> [image count]
'use strict';
const fs = require('fs');
const http2 = require('http2');

const [cert, key, countArg] = process.argv.slice(2);
// A 1x1 PNG.
const png = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==', 'base64');

function pageWith(count) {
  let images = '';
  for (let i = 0; i < count; i++) images += `<img src="/img/${i}.png" width="8" height="8">`;
  return `<!doctype html><html><head><title>page bench</title></head><body>${images}
<script>
addEventListener('load', () => setTimeout(() => {
  const nav = performance.getEntriesByType('navigation')[0];
  fetch('/loaded?ms=' + nav.loadEventStart.toFixed(1), {cache: 'no-store'});
}, 0));
</script></body></html>`;
}

let page = pageWith(Number(countArg || 200));
require('readline').createInterface({input: process.stdin}).on('line', (line) => {
  const [word, n] = line.split(' ');
  if (word !== 'IMAGES') return;
  page = pageWith(Number(n));
  process.stdout.write('OK ' + Number(n) + '\n');
});

let served = 0;
const server = http2.createSecureServer({cert: fs.readFileSync(cert), key: fs.readFileSync(key)});
server.on('stream', (stream, headers) => {
  const path = headers[':path'];
  const common = {'cache-control': 'no-store', 'content-id': 'bench-' + (++served)};
  if (path.startsWith('/img/')) {
    stream.respond({':status': 200, 'content-type': 'image/png', ...common});
    stream.end(png);
  } else if (path.startsWith('/loaded')) {
    process.stdout.write('LOADED ' + new URL(path, 'https://x').searchParams.get('ms') + '\n');
    stream.respond({':status': 204, ...common});
    stream.end();
  } else if (path === '/aurelith/') {
    stream.respond({':status': 200, 'content-type': 'text/html; charset=utf-8', ...common});
    stream.end(page);
  } else {
    stream.respond({':status': 404, ...common});
    stream.end();
  }
});
server.on('sessionError', () => {});
server.listen(0, '127.0.0.1', () => process.stdout.write('PORT ' + server.address().port + '\n'));
