// The page's handlers, as the window's: each reads its controls, hands the event to the
// calculator module (the engine and the window's display library), and writes what comes back.
'use strict';

(async () => {
  const byId = (id) => document.getElementById(id);
  const entry = byId('ComboBox1');
  const opener = byId('ComboBox1-open');
  const list = byId('ComboBox1-list');
  const result = byId('Edit1');
  const digits = byId('ResultDigits');
  const swap = byId('CheckBoxKomma1');
  const announcer = byId('announcer');
  const help = byId('help');
  const fault = byId('fault');
  const faultText = byId('fault-text');

  // Without its engine (no WebAssembly, a module missing or cut short) the page says so where
  // the result would be, and its controls stay off.
  let velkaro, calculator;
  try {
    velkaro = await createVelkaro();
    calculator = new velkaro.Calculator();
  } catch (error) {
    result.value = 'Velkaro 2 cannot start here';
    result.dataset.colour = 'red';
    byId('start-failure').hidden = false;
    for (const control of document.querySelectorAll('main input, main button')) {
      control.disabled = true;
    }
    document.body.dataset.ready = 'failed';
    console.error(error);
    return;
  }

  // The history between visits, top first: one record of the page's IndexedDB database. Each
  // save reads, merges and writes it in one read-write transaction, and the browser runs such
  // transactions for one tab at a time, so two tabs saving at the same moment both keep their
  // entries (a lock around localStorage does not do that: the write reaches another tab's copy
  // of the storage on another path than the lock's release). Where the database is missing,
  // blocked or refuses a write (full, a private window), the history lives on in memory until
  // the page closes, and a line says so.
  const kDatabase = 'velkaro2';
  const kStore = 'history';
  const kRecord = 'items';
  let keptInMemory = false;
  function keepInMemory() {
    keptInMemory = true;
    byId('storage-note').hidden = false;
  }
  const database = await new Promise((resolve) => {
    try {
      const opening = indexedDB.open(kDatabase, 1);
      opening.onupgradeneeded = () => opening.result.createObjectStore(kStore);
      opening.onsuccess = () => resolve(opening.result);
      opening.onerror = () => resolve(null);
    } catch (error) {
      resolve(null);  // no database at all, or blocked: reading indexedDB throws
    }
  });
  if (database === null) keepInMemory();

  // The list an earlier version of the page kept in localStorage moves into the database once.
  const kEarlierKey = 'velkaro2.history';
  async function takeOverEarlierHistory() {
    let earlier;
    try {
      earlier = window.localStorage?.getItem(kEarlierKey);
    } catch (error) {
      return;  // storage blocked
    }
    if (earlier == null || keptInMemory) return;
    try {
      await overRecord('readwrite', (store, record) => {
        if (record === undefined) store.put(usable(JSON.parse(earlier)), kRecord);
      });
      localStorage.removeItem(kEarlierKey);
    } catch (error) {
      // kept where it is: the next visit tries again
    }
  }

  // One transaction over the record: work(store, record) runs between the read and the end, and
  // what it returns is the promise's value once the transaction has completed.
  function overRecord(mode, work) {
    return new Promise((resolve, reject) => {
      const transaction = database.transaction(kStore, mode);
      const store = transaction.objectStore(kStore);
      let value;
      let failure = null;
      store.get(kRecord).onsuccess = (event) => {
        try {
          value = work(store, event.target.result);
        } catch (error) {
          failure = error;  // a write refused at once (put throws): nothing is written
          transaction.abort();
        }
      };
      transaction.oncomplete = () => resolve(value);
      transaction.onabort = () => reject(failure ?? transaction.error);
    });
  }

  // A record that is no list is an empty history, as an unreadable file is in the window. An
  // item longer than twice the longest item is dropped here already, before it costs the module
  // memory (a character is at most two of a string's units); the module drops the rest.
  function usable(record) {
    if (!Array.isArray(record)) return [];
    return record.filter((item) => typeof item === 'string' &&
                                   item.length <= 2 * velkaro.historyItemLength);
  }
  async function loadHistory() {
    if (keptInMemory) return;
    try {
      calculator.setHistory(usable(await overRecord('readonly', (store, record) => record)));
    } catch (error) {
      keepInMemory();
    }
  }
  // Tabs tell each other of each save, so that every open list shows the other tabs' additions.
  const tabs = 'BroadcastChannel' in window ? new BroadcastChannel(kDatabase) : null;
  // Each addition is saved at once onto what the database holds now (another tab's included).
  async function saveHistory() {
    if (!keptInMemory) {
      try {
        await overRecord('readwrite', (store, record) => {
          store.put(calculator.mergeIntoStored(usable(record)), kRecord);
        });
        tabs?.postMessage('saved');
      } catch (error) {
        keepInMemory();  // the merged list is this page's history already
      }
    }
    if (keptInMemory) calculator.mergeIntoStored(calculator.history());  // the additions are in it
    showHistory();
  }

  // The list mirrors the history; no item is current afterwards, so Down starts at the top.
  let items = [];
  let current = -1;     // the item Up and Down last put into the closed entry line
  let highlighted = -1; // the item marked in the open list
  function showHistory() {
    items = calculator.history();
    current = -1;
    list.replaceChildren(...items.map((text, i) => {
      const option = document.createElement('li');
      option.id = `ComboBox1-item-${i}`;
      option.setAttribute('role', 'option');
      option.setAttribute('aria-selected', 'false');
      option.textContent = text;
      return option;
    }));
  }

  const listOpen = () => !list.hidden;
  function highlight(i) {
    highlighted = i;
    for (const [n, option] of [...list.children].entries()) {
      option.setAttribute('aria-selected', String(n === i));
      if (n === i) option.scrollIntoView({block: 'nearest'});
    }
    if (i >= 0) entry.setAttribute('aria-activedescendant', `ComboBox1-item-${i}`);
    else entry.removeAttribute('aria-activedescendant');
  }
  // The list opens on the item equal to the typed text, or on none, so that Enter in the open
  // list takes the item the user moved to, never one picked long before.
  function openList() {
    if (items.length === 0) return;
    list.hidden = false;
    entry.setAttribute('aria-expanded', 'true');
    opener.setAttribute('aria-expanded', 'true');
    highlight(items.indexOf(entry.value));
  }
  function closeList() {
    list.hidden = true;
    entry.setAttribute('aria-expanded', 'false');
    opener.setAttribute('aria-expanded', 'false');
    highlight(-1);
  }
  // An item taken into the entry line changes its text: the result goes grey.
  function takeItem(i) {
    current = i;
    entry.value = items[i];
    entry.setSelectionRange(0, entry.value.length);
    entryChanged();
  }

  function entryChanged() { result.dataset.colour = 'grey'; }

  // Each new result or error is spoken while the focus stays in the entry line; the same text
  // twice in a row is spoken twice.
  function announce(text) {
    announcer.textContent = '';
    setTimeout(() => { announcer.textContent = text; }, 50);
  }

  function selectedDisplayItem() {
    const checked = document.querySelector('input[name="display"]:checked');
    return checked ? Number(checked.value) : -1;
  }

  function showDialog(dialog) {
    dialog.showModal();
    dialog.addEventListener('close', () => entry.focus(), {once: true});
  }

  function enter() {
    closeList();
    const outcome =
        calculator.enter(entry.value, selectedDisplayItem(), digits.value, swap.checked);
    if (outcome.fault !== null) {
      faultText.textContent = outcome.fault;
      showDialog(fault);
      return;
    }
    if (!outcome.evaluated) return;
    result.value = outcome.resultText;
    result.setSelectionRange(0, 0);  // the sign and the leading digits matter most
    result.scrollLeft = 0;
    result.dataset.colour = outcome.colour;
    announce(outcome.resultText);
    if (outcome.colour !== 'black') return;
    digits.value = outcome.digitsText;
    if (outcome.selectFirstDisplayItem) document.querySelector('input[name="display"]').checked = true;
    showHistory();
    if (outcome.enteredHistory) saveHistory();
  }

  function openHelp() {
    if (!help.open) showDialog(help);
  }

  entry.addEventListener('input', entryChanged);
  entry.addEventListener('dblclick', openHelp);
  entry.addEventListener('keydown', (event) => {
    const toggle = event.key === 'F4' ||
        (event.altKey && (event.key === 'ArrowDown' || event.key === 'ArrowUp'));
    if (toggle) {
      event.preventDefault();
      if (listOpen()) closeList(); else openList();
    } else if (event.key === 'Enter') {
      event.preventDefault();
      // In the open list: the item the user moved to, or the entry line's own text.
      if (listOpen() && highlighted >= 0) takeItem(highlighted);
      enter();
    } else if (event.key === 'Escape' && listOpen()) {
      event.preventDefault();
      closeList();
    } else if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      if (items.length === 0) return;
      const step = event.key === 'ArrowDown' ? 1 : -1;
      if (listOpen()) {
        highlight(Math.min(Math.max(highlighted + step, 0), items.length - 1));
      } else {
        takeItem(Math.min(Math.max(current + step, 0), items.length - 1));
      }
    }
  });
  // A result copied from the result line pastes back as its plain number.
  entry.addEventListener('paste', (event) => {
    const pasted = event.clipboardData.getData('text/plain');
    const text = calculator.pastedText(pasted, swap.checked);
    if (text === pasted) return;
    event.preventDefault();
    entry.setRangeText(text, entry.selectionStart, entry.selectionEnd, 'end');
    entryChanged();
  });
  entry.addEventListener('blur', () => setTimeout(() => {
    if (entry.ownerDocument.activeElement !== entry) closeList();
  }, 150));
  opener.addEventListener('click', () => {
    if (listOpen()) closeList(); else openList();
    entry.focus();
  });
  list.addEventListener('mousedown', (event) => event.preventDefault());  // keeps the focus
  list.addEventListener('click', (event) => {
    const option = event.target.closest('li');
    if (!option) return;
    takeItem([...list.children].indexOf(option));
    closeList();
  });

  // Letters typed into the digits box become capitals ("$A").
  digits.addEventListener('input', () => {
    const at = digits.selectionStart;
    digits.value = digits.value.toUpperCase();
    digits.setSelectionRange(at, at);
  });
  for (const radio of document.querySelectorAll('input[name="trig"]')) {
    radio.addEventListener('change', () => calculator.setRadians(radio.value === '1'));
  }
  document.addEventListener('keydown', (event) => {
    if (event.key === 'F1') {
      event.preventDefault();
      openHelp();
    }
  });
  byId('help-open').addEventListener('click', openHelp);
  window.addEventListener('languagechange', () => calculator.setLocale(''));
  tabs?.addEventListener('message', async () => {
    await loadHistory();
    showHistory();
  });

  // The colours that carry a meaning, by the page's rule for the scheme's background: the
  // classic hues, darkened on a light scheme and lightened on a dark one just to 4.5:1.
  function applyColours() {
    const root = document.documentElement;
    root.style.removeProperty('--error');
    root.style.removeProperty('--stale');
    root.style.removeProperty('--maker');
    const style = getComputedStyle(root);
    const field = style.getPropertyValue('--field').trim();
    const page = style.getPropertyValue('--page').trim();
    const text = style.getPropertyValue('--text').trim();
    root.style.setProperty('--error', velkaro.readableColour('#ff0000', field, text));
    root.style.setProperty('--stale', velkaro.readableColour('#808080', field, text));
    root.style.setProperty('--maker', velkaro.readableColour('#808000', page, text));
  }
  applyColours();
  matchMedia('(prefers-color-scheme: dark)').addEventListener('change', () => {
    applyColours();
    if (window.documentPictureInPicture?.window) {
      copyScheme(documentPictureInPicture.window.document);
    }
  });

  byId('help-text').textContent = velkaro.helpText();
  entry.maxLength = velkaro.entryLineLength;
  digits.maxLength = velkaro.digitsBoxLength;
  await takeOverEarlierHistory();
  await loadHistory();
  showHistory();
  entry.disabled = false;
  // As in a dialog, the entry line starts with its text selected, so typing replaces it.
  entry.focus();
  entry.select();
  document.body.dataset.ready = 'true';

  // "Keep on top": the entry line and the result line in a small window of their own that
  // stays above the others, as the window does; they come back when it closes. Only where the
  // browser has such windows (Document Picture-in-Picture).
  const lines = byId('lines');
  const keepOnTop = byId('keep-on-top');
  const kSchemeProperties = ['--page', '--field', '--text', '--error', '--stale', '--maker',
                             '--edge', '--focus', '--chosen', '--chosen-text'];
  // Such a window follows the system's colour scheme, not the page's: it takes the page's.
  function copyScheme(other) {
    const style = getComputedStyle(document.documentElement);
    const root = other.documentElement;
    root.style.colorScheme = matchMedia('(prefers-color-scheme: dark)').matches ? 'dark' : 'light';
    for (const name of kSchemeProperties) {
      root.style.setProperty(name, style.getPropertyValue(name).trim());
    }
  }
  async function popOut() {
    if (documentPictureInPicture.window) {
      documentPictureInPicture.window.focus();
      return;
    }
    // About the window's own size: the frame takes part of the height asked for.
    const onTop = await documentPictureInPicture.requestWindow({width: 320, height: 170});
    const other = onTop.document;
    other.documentElement.lang = document.documentElement.lang;
    other.title = document.title;
    const sheet = other.createElement('link');
    sheet.rel = 'stylesheet';
    sheet.href = new URL('style.css', location.href).href;
    other.head.append(sheet);
    copyScheme(other);
    other.body.classList.add('on-top');
    // The fault box goes along, so that a fault shows where the user is calculating.
    const home = lines.nextSibling;
    const faultHome = fault.nextSibling;
    other.body.append(lines, fault);
    byId('on-top-note').hidden = false;
    keepOnTop.setAttribute('aria-pressed', 'true');
    other.addEventListener('keydown', (event) => {
      if (event.key === 'Escape' && !event.defaultPrevented && !fault.open) onTop.close();
    });
    onTop.addEventListener('pagehide', () => {
      if (fault.open) fault.close();
      home.before(lines);
      faultHome.before(fault);
      byId('on-top-note').hidden = true;
      keepOnTop.setAttribute('aria-pressed', 'false');
      entry.focus();
    });
    entry.focus();
  }
  if ('documentPictureInPicture' in window) {
    keepOnTop.hidden = false;
    keepOnTop.setAttribute('aria-pressed', 'false');
    keepOnTop.addEventListener('click', popOut);
  }

  // A new version of the page, stored whole by the worker, is taken when the user chooses: a
  // note offers the reload, and the page reloads once the new worker has taken over.
  function offerNewVersion(registration) {
    byId('update-note').hidden = false;
    byId('update-reload').addEventListener('click', () => {
      navigator.serviceWorker.addEventListener('controllerchange', () => location.reload());
      registration.waiting?.postMessage('take-new-version');
    }, {once: true});
  }
  if ('serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.register('service-worker.js').then((registration) => {
      // Only an update waits behind a worker in control; the first one takes over at once.
      const waitsAsUpdate = () => navigator.serviceWorker.controller !== null;
      if (registration.waiting && waitsAsUpdate()) offerNewVersion(registration);
      registration.addEventListener('updatefound', () => {
        const worker = registration.installing;
        worker?.addEventListener('statechange', () => {
          if (worker.state === 'installed' && waitsAsUpdate()) offerNewVersion(registration);
        });
      });
    }).catch(() => {});
  }
})();
