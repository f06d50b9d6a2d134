// A locale's number settings as the JavaScript host's Intl shows them (the browser's, or Node's
// under velkaro2-cli), in the C library's terms that the display library maps: the separators,
// the currency symbol and the currency layout of struct lconv. Runs inside the WebAssembly
// module's script; intl_number_settings.cpp asks it through VelkaroLocale.describe.
var VelkaroLocale = (() => {
  const kNotAvailable = 127;  // the C library's CHAR_MAX: the C locale has no currency layout

  // Intl knows each locale's separators and how it lays out an amount, but not which currency
  // a region pays in: the regions a user is likely to be in, and none (as the C locale) for
  // the rest.
  // clang-format off
  const kCurrencies = {
    AT: 'EUR', BE: 'EUR', CY: 'EUR', DE: 'EUR', EE: 'EUR', ES: 'EUR', FI: 'EUR', FR: 'EUR',
    GR: 'EUR', HR: 'EUR', IE: 'EUR', IT: 'EUR', LT: 'EUR', LU: 'EUR', LV: 'EUR', MT: 'EUR',
    NL: 'EUR', PT: 'EUR', SI: 'EUR', SK: 'EUR',
    CH: 'CHF', LI: 'CHF', GB: 'GBP', US: 'USD', CA: 'CAD', AU: 'AUD', NZ: 'NZD', JP: 'JPY',
    CN: 'CNY', KR: 'KRW', IN: 'INR', BR: 'BRL', MX: 'MXN', ZA: 'ZAR', SE: 'SEK', NO: 'NOK',
    DK: 'DKK', PL: 'PLN', CZ: 'CZK', HU: 'HUF', TR: 'TRY', RU: 'RUB', UA: 'UAH', IL: 'ILS',
  };

  // "de_DE.UTF-8@euro" -> "de-DE"; "" -> the environment's locale, as the C library reads it
  // (Node), or the browser's own.
  function localeTag(name) {
    if (name === '') {
      if (typeof process === 'object' && process.env) {
        const env = process.env;
        name = env.LC_ALL || env.LC_NUMERIC || env.LANG || 'C';
      } else {
        return new Intl.NumberFormat().resolvedOptions().locale;
      }
    }
    return name.replace(/[.@].*$/, '').replace(/_/g, '-');
  }

  // One amount's parts as a short pattern: N the number, C the symbol, S the sign, ( and ) the
  // parentheses, a blank for any space between them.
  function pattern(parts) {
    let text = '';
    for (const part of parts) {
      const kind = {integer: 'N', group: 'N', decimal: 'N', fraction: 'N', currency: 'C',
                    minusSign: 'S', plusSign: 'S'}[part.type];
      if (kind !== undefined) {
        if (!text.endsWith(kind) || kind !== 'N') text += kind;
      } else {
        text += part.value.replace(/\s+/gu, ' ').replace(/[^ ()]/g, '');
      }
    }
    return text;
  }

  // cs_precedes, sep_by_space and sign_posn of one amount's pattern.
  function layout(text) {
    const csPrecedes = text.indexOf('C') < text.indexOf('N') ? 1 : 0;
    const unsigned = text.replace('S', '');
    const spaced = /C N|N C/.test(unsigned) ? (/C N|N C/.test(text) ? 1 : 2) : 0;
    let signPosn = 1;
    if (text.includes('(')) signPosn = 0;
    else if (text.includes('S')) {
      const order = text.replace(/[ ()]/g, '');
      signPosn = {SCN: 1, CSN: 4, CNS: 2, SNC: 1, NSC: 3, NCS: 2}[order] ?? 1;
    }
    return [csPrecedes, spaced, signPosn];
  }

  // The settings of a locale name as nine lines: the decimal separator, the thousands
  // separator, the currency symbol, then p_cs_precedes, p_sep_by_space, p_sign_posn,
  // n_cs_precedes, n_sep_by_space, n_sign_posn; null when Intl does not know the locale.
  function describe(name) {
    const tag = localeTag(name);
    if (tag === 'C' || tag === 'POSIX') {
      return ['.', '', '', ...Array(6).fill(kNotAvailable)].join('\n');
    }
    try {
      if (Intl.NumberFormat.supportedLocalesOf([tag]).length === 0) return null;
    } catch (error) {
      return null;  // not a locale name at all
    }
    const number = new Intl.NumberFormat(tag, {useGrouping: true}).formatToParts(1234567.5);
    const separator = (type) => (number.find((part) => part.type === type) || {value: ''}).value;
    const fields = [separator('decimal'), separator('group')];
    const region = new Intl.Locale(tag).maximize().region;
    const currency = kCurrencies[region];
    if (currency === undefined) {
      fields.push('', ...Array(6).fill(kNotAvailable));
    } else {
      const amount = new Intl.NumberFormat(tag, {style: 'currency', currency});
      const positive = amount.formatToParts(1);
      fields.push((positive.find((part) => part.type === 'currency') || {value: ''}).value);
      fields.push(...layout(pattern(positive)), ...layout(pattern(amount.formatToParts(-1))));
    }
    return fields.join('\n');
  }

  return {describe, localeTag};
})();
