// The demo page's checks; every result is shown on the page itself.
'use strict';

document.getElementById('title').textContent = '\u201c' + document.title + '\u201d';
document.getElementById('agent').textContent = navigator.userAgent;

document.getElementById('open-button').addEventListener('click', function () {
  window.open('second.html?via=window.open()', '_blank', 'width=400,height=300');
});

// Key-downs as the page sees them, newest last; the swallowed ones never arrive.
var keyLog = document.getElementById('keys');
var MAX_KEYS = 40;
function keyName(e) {
  var name = e.key === ' ' ? 'Space' : e.key;
  var mods = [];
  if (e.ctrlKey && name !== 'Control') mods.push('Ctrl');
  if (e.altKey && name !== 'Alt') mods.push('Alt');
  if (e.metaKey && name !== 'Meta') mods.push('Meta');
  // Shift shows in the key itself for characters ("A"); name it for the others.
  if (e.shiftKey && name !== 'Shift' && name.length > 1) mods.push('Shift');
  return mods.concat([name]).join('+');
}
addEventListener('keydown', function (e) {
  if (e.repeat) return;
  var empty = keyLog.querySelector('.empty');
  if (empty) empty.remove();
  var item = document.createElement('li');
  item.textContent = keyName(e);
  keyLog.appendChild(item);
  while (keyLog.children.length > MAX_KEYS) keyLog.firstElementChild.remove();
}, true);

// The relay: the server's echo tells which Content-Id this later request carried.
function checkRelay() {
  var sent = document.getElementById('sent').textContent;
  var verdict = document.getElementById('relay-verdict');
  return fetch('echo', {cache: 'no-store'})
    .then(function (r) { return r.json(); })
    .then(function (echo) {
      var got = echo.content_id;
      document.getElementById('echoed').textContent = got.length ? got.join(', ') : 'none';
      var relayed = got.length > 0 && got[got.length - 1] === sent;
      verdict.textContent = relayed ? 'The shell relayed the server\u2019s value.'
                                    : 'The value did not come back: nothing relays it.';
      verdict.className = 'verdict ' + (relayed ? 'good' : 'bad');
    })
    .catch(function (e) { verdict.textContent = 'The echo failed: ' + e; });
}

// Tells the run script that the page has done its work and may be photographed.
var loaded = new Promise(function (resolve) { addEventListener('load', resolve); });
Promise.all([loaded, checkRelay()]).then(function () {
  fetch('ready', {cache: 'no-store'});
});
