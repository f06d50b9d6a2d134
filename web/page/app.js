// The page's handlers, as the window's: each reads its controls, hands the event to the
// calculator module (the engine and the window's display library), and writes what comes back.
'use strict';

(async () => {
  const kHistoryKey = 'velkaro2.history';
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

  const velkaro = await createVelkaro();
  const calculator = new velkaro.Calculator();

  // The history between visits, top first. Unreadable storage is an empty history, as an
  // unreadable file is in the window.
  function storedHistory() {
    try {
      const stored = JSON.parse(localStorage.getItem(kHistoryKey) || '[]');
      if (Array.isArray(stored)) return stored.filter((item) => typeof item === 'string');
    } catch (error) {
      // an empty history, below
    }
    return [];
  }
  function loadHistory() { calculator.setHistory(storedHistory()); }
  // Each addition is saved at once onto what the storage holds now (another tab's included).
  function saveHistory() {
    const merged = calculator.mergeIntoStored(storedHistory());
    try {
      localStorage.setItem(kHistoryKey, JSON.stringify(merged));
    } catch (error) {
      // Storage full or refused (a private window): the list still lives until the page goes.
    }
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
      byId('fault-text').textContent = outcome.fault;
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
    if (outcome.enteredHistory) saveHistory();
    showHistory();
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
    if (document.activeElement !== entry) closeList();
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
  window.addEventListener('storage', (event) => {
    if (event.key === kHistoryKey) {
      loadHistory();
      showHistory();
    }
  });

  // The colours that carry a meaning, by the window's rule for the scheme's background: the
  // classic ones on a light scheme, lightened just to a readable contrast on a dark one.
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
  matchMedia('(prefers-color-scheme: dark)').addEventListener('change', applyColours);

  byId('help-text').textContent = velkaro.helpText();
  entry.maxLength = velkaro.entryLineLength;
  digits.maxLength = velkaro.digitsBoxLength;
  loadHistory();
  showHistory();
  entry.disabled = false;
  // As in a dialog, the entry line starts with its text selected, so typing replaces it.
  entry.focus();
  entry.select();
  document.body.dataset.ready = 'true';

  if ('serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.register('service-worker.js').catch(() => {});
  }
})();
