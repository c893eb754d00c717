(() => {
  const VW = __VIEWPORT_WIDTH__;
  const SLACK = 0.5;  // sub-pixel layout rounding, in CSS pixels

  function describe(el, pseudo) {
    const parts = [];
    for (let e = el; e && e.nodeType === 1 && parts.length < 5; e = e.parentElement) {
      let s = e.localName;
      if (e.id) s += '#' + e.id;
      for (const c of e.classList) s += '.' + c;
      const label = e.getAttribute('data-label');
      if (label) s += '[data-label="' + label + '"]';
      parts.unshift(s);
      if (e.id || e.localName === 'main' || e.localName === 'header' || e.localName === 'footer') break;
    }
    return parts.join(' > ') + (pseudo || '');
  }

  function excerpt(text) {
    const t = text.replace(/\s+/g, ' ').trim();
    return t.length > 40 ? t.slice(0, 39) + '\u2026' : t;
  }

  // --- Colours ---------------------------------------------------------
  function parseColour(value) {
    let m = /^rgba?\(([^)]*)\)$/.exec(value.trim());
    if (m) {
      const p = m[1].split(/[\s,\/]+/).filter(Boolean).map(parseFloat);
      if (p.length < 3 || p.some(Number.isNaN)) return null;
      return [p[0], p[1], p[2], p.length > 3 ? p[3] : 1];
    }
    m = /^color\(srgb\s+([^)]*)\)$/.exec(value.trim());
    if (m) {
      const p = m[1].split(/[\s\/]+/).filter(Boolean).map(parseFloat);
      if (p.length < 3 || p.some(Number.isNaN)) return null;
      return [p[0] * 255, p[1] * 255, p[2] * 255, p.length > 3 ? p[3] : 1];
    }
    return null;
  }
  function over(top, bottom) {  // source-over, bottom opaque
    const a = top[3];
    return [top[0] * a + bottom[0] * (1 - a), top[1] * a + bottom[1] * (1 - a),
            top[2] * a + bottom[2] * (1 - a), 1];
  }
  function luminance(c) {
    const lin = v => { v /= 255; return v <= 0.04045 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c[0]) + 0.7152 * lin(c[1]) + 0.0722 * lin(c[2]);
  }
  function ratio(a, b) {
    const la = luminance(a), lb = luminance(b);
    return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05);
  }
  function css(c) {
    return 'rgb(' + c.slice(0, 3).map(v => Math.round(v)).join(',') + ')';
  }
  // The colours a gradient passes through: its stops and points between them.
  function gradientSamples(image) {
    if (/url\(/.test(image)) return null;
    const stops = (image.match(/(rgba?|color)\([^)]*\)/g) || []).map(parseColour);
    if (stops.length === 0 || stops.some(s => s === null)) return null;
    const out = [];
    for (let i = 0; i < stops.length; ++i) {
      out.push(stops[i]);
      if (i + 1 === stops.length) break;
      for (let k = 1; k < 8; ++k) {
        const t = k / 8, a = stops[i], b = stops[i + 1];
        out.push([0, 1, 2, 3].map(j => a[j] + (b[j] - a[j]) * t));
      }
    }
    return out;
  }
  // The canvas colour, read from a probe styled through the CSSOM, which the
  // pages' Content-Security-Policy does not govern (a <style> would be).
  const probe = document.createElement('div');
  probe.style.backgroundColor = 'Canvas';
  document.documentElement.appendChild(probe);
  const canvasColour = parseColour(getComputedStyle(probe).backgroundColor) || [255, 255, 255, 1];
  probe.remove();

  // Background layers, topmost first, from `styles` (innermost first) until
  // an opaque colour; returns the candidate effective backgrounds or null.
  function backgrounds(styles) {
    const layers = [];
    let opaque = null;
    for (const cs of styles) {
      if (cs.backgroundImage && cs.backgroundImage !== 'none') {
        const samples = gradientSamples(cs.backgroundImage);
        if (!samples) return {unknown: 'background image ' + cs.backgroundImage.slice(0, 60)};
        layers.push(samples);
      }
      const bg = parseColour(cs.backgroundColor);
      if (!bg) return {unknown: 'background colour ' + cs.backgroundColor};
      if (bg[3] >= 1) { opaque = bg; break; }
      if (bg[3] > 0) layers.push([bg]);
    }
    let candidates = [opaque || [canvasColour[0], canvasColour[1], canvasColour[2], 1]];
    for (let i = layers.length - 1; i >= 0; --i) {
      const next = [];
      for (const base of candidates) for (const top of layers[i]) next.push(over(top, base));
      candidates = next.length > 600 ? next.filter((_, k) => k % Math.ceil(next.length / 600) === 0) : next;
    }
    return {candidates};
  }

  // --- Geometry --------------------------------------------------------
  // Scrolling boxes hide what sticks out of them from the page's width, but
  // their content is still read, by scrolling them: `scrolled` says which.
  function clipsOverflow(v, cs, scrolled) {
    return v === 'hidden' || v === 'clip' || (!scrolled && v !== 'visible') || /paint|strict|content/.test(cs.contain);
  }
  // The part of `rect` left visible by its clipping ancestors (overflow other
  // than visible, contain: paint, clip: rect()), following the containing
  // block chain so that absolutely positioned boxes escape static ones.
  function visiblePart(el, rect, includeSelf, scrolled) {
    let [l, t, r, b] = [rect.left, rect.top, rect.right, rect.bottom];
    const clipBy = (e, cs) => {
      const box = e.getBoundingClientRect();
      if (clipsOverflow(cs.overflowX, cs, scrolled)) { l = Math.max(l, box.left); r = Math.min(r, box.right); }
      if (clipsOverflow(cs.overflowY, cs, scrolled)) { t = Math.max(t, box.top); b = Math.min(b, box.bottom); }
      const clip = /^rect\((.*)\)$/.exec(cs.clip);
      if (clip && (cs.position === 'absolute' || cs.position === 'fixed')) {
        const v = clip[1].split(/[\s,]+/);
        const edge = (s, base, whole) => s === 'auto' ? whole : base + parseFloat(s);
        l = Math.max(l, edge(v[3], box.left, box.left)); r = Math.min(r, edge(v[1], box.left, box.right));
        t = Math.max(t, edge(v[0], box.top, box.top)); b = Math.min(b, edge(v[2], box.top, box.bottom));
      }
    };
    const own = getComputedStyle(el);
    if (includeSelf) clipBy(el, own);  // text is clipped by its own element too
    let position = own.position;
    for (let e = el.parentElement; e && e !== document.documentElement && e !== document.body; e = e.parentElement) {
      if (position === 'fixed') break;
      const cs = getComputedStyle(e);
      if (position === 'absolute' && cs.position === 'static') continue;  // not its containing block
      clipBy(e, cs);
      position = cs.position;
    }
    return {left: l, top: t, right: r, bottom: b, width: r - l, height: b - t};
  }

  const visibleOpts = {checkOpacity: true, checkVisibilityCSS: true, opacityProperty: true, visibilityProperty: true};
  function shown(el) {
    return el.checkVisibility ? el.checkVisibility(visibleOpts) : el.getClientRects().length > 0;
  }

  // --- Sideways overflow -------------------------------------------------
  const overflow = [];
  const de = document.documentElement;
  const scrollX = window.scrollX;
  const docWidth = Math.max(de.scrollWidth, document.body ? document.body.scrollWidth : 0);
  const sticking = [];  // [element, left, right, what]
  for (const el of document.body.querySelectorAll('*')) {
    const r = el.getBoundingClientRect();
    if (r.width === 0 && r.height === 0) continue;
    const v = visiblePart(el, r, false);
    if (v.width <= 0 || v.height <= 0) continue;
    const left = v.left + scrollX, right = v.right + scrollX;
    if (right > VW + SLACK || left < -SLACK) sticking.push([el, left, right, 'box']);
  }
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  const texts = [];
  for (let n = walker.nextNode(); n; n = walker.nextNode()) {
    if (!/\S/.test(n.data) || !n.parentElement) continue;
    texts.push(n);
    const range = document.createRange();
    range.selectNodeContents(n);
    for (const r of range.getClientRects()) {
      if (r.width === 0) continue;
      const v = visiblePart(n.parentElement, r, true);
      if (v.width <= 0 || v.height <= 0) continue;
      const left = v.left + scrollX, right = v.right + scrollX;
      if (right > VW + SLACK || left < -SLACK) {
        sticking.push([n.parentElement, left, right, 'text "' + excerpt(n.data) + '"']);
        break;
      }
    }
  }
  // Report the outermost elements that stick out, each with the part inside
  // it that reaches furthest.
  const boxes = new Set(sticking.filter(s => s[3] === 'box').map(s => s[0]));
  const groups = new Map();
  for (const s of sticking) {
    let top = s[0];
    for (let e = s[0].parentElement; e; e = e.parentElement) if (boxes.has(e)) top = e;
    if (s[3] !== 'box' && !boxes.has(top)) top = s[0];
    const g = groups.get(top) || {el: top, left: Infinity, right: -Infinity, worst: null, worstBy: -1};
    const by = Math.max(s[2] - VW, -s[1]);
    g.left = Math.min(g.left, s[1]); g.right = Math.max(g.right, s[2]);
    if (by > g.worstBy) { g.worstBy = by; g.worst = s; }
    groups.set(top, g);
  }
  for (const g of groups.values()) {
    const by = Math.max(g.right - VW, -g.left);
    const furthest = g.worst[0] === g.el && g.worst[3] === 'box' ? '' :
        '; furthest: ' + describe(g.worst[0]) + (g.worst[3] === 'box' ? '' : ' ' + g.worst[3]);
    overflow.push(describe(g.el) + ' reaches ' + (g.right > VW + SLACK ? 'x=' + g.right.toFixed(1) : 'x=' + g.left.toFixed(1)) +
                  ', ' + by.toFixed(1) + 'px beyond the ' + VW + 'px viewport' + furthest);
  }
  if (docWidth > VW) overflow.unshift('the document is ' + docWidth + 'px wide, the viewport ' + VW + 'px');

  // --- Contrast ----------------------------------------------------------
  const low = [], unknown = [];
  let checked = 0;
  function stylesUp(el) {
    const out = [];
    for (let e = el; e; e = e.parentElement) out.push(getComputedStyle(e));
    return out;
  }
  function opacityUp(el) {
    let o = 1;
    for (let e = el; e; e = e.parentElement) o *= parseFloat(getComputedStyle(e).opacity);
    return o;
  }
  function judge(el, cs, pseudoStyle, text, where) {
    const size = parseFloat(cs.fontSize);
    if (!(size > 0)) return;
    const fg = parseColour(cs.color);
    const styles = stylesUp(el);
    if (pseudoStyle) styles.unshift(pseudoStyle);
    const bgs = backgrounds(styles);
    checked++;
    if (!fg) { unknown.push({where, text: excerpt(text), why: 'text colour ' + cs.color}); return; }
    fg[3] *= opacityUp(el);
    if (fg[3] <= 0) return;
    if (bgs.unknown) { unknown.push({where, text: excerpt(text), why: bgs.unknown}); return; }
    const weight = parseInt(cs.fontWeight, 10) || 400;
    const large = size >= 24 || (size >= 18.66 && weight >= 700);
    const need = large ? 3 : 4.5;
    let worst = Infinity, worstBg = null;
    for (const bg of bgs.candidates) {
      const q = ratio(over(fg, bg), bg);
      if (q < worst) { worst = q; worstBg = bg; }
    }
    if (worst < need) {
      low.push({where, text: excerpt(text), fg: css(over(fg, worstBg)), bg: css(worstBg),
                ratio: Math.floor(worst * 100) / 100, need, size: Math.round(size * 10) / 10, weight});
    }
  }
  function visibleEnough(el, rects) {
    for (const r of rects) {
      const v = visiblePart(el, r, true, true);
      if (v.width >= 2 && v.height >= 2) return true;
    }
    return false;
  }
  for (const n of texts) {
    const el = n.parentElement;
    if (!shown(el)) continue;
    const range = document.createRange();
    range.selectNodeContents(n);
    if (!visibleEnough(el, range.getClientRects())) continue;
    judge(el, getComputedStyle(el), null, n.data, describe(el));
  }
  function pseudoText(el, content) {
    if (!content || content === 'none' || content === 'normal') return '';
    let out = '';
    const re = /"((?:[^"\\]|\\.)*)"|attr\(\s*([\w-]+)\s*\)|counters?\(/g;
    for (let m = re.exec(content); m; m = re.exec(content)) {
      if (m[1] !== undefined) out += m[1].replace(/\\(.)/g, '$1');
      else if (m[2] !== undefined) out += el.getAttribute(m[2]) || '';
      else out += '#';
    }
    return out;
  }
  for (const el of document.body.querySelectorAll('*')) {
    for (const pseudo of ['::before', '::after']) {
      const ps = getComputedStyle(el, pseudo);
      if (ps.display === 'none' || ps.visibility !== 'visible') continue;
      const text = pseudoText(el, ps.content);
      if (!/\S/.test(text)) continue;
      if (!shown(el) || !visibleEnough(el, el.getClientRects())) continue;
      judge(el, ps, ps, text, describe(el, pseudo));
    }
  }

  const dark = matchMedia('(prefers-color-scheme: dark)').matches;
  return {overflow, low, unknown, checked, dark, innerWidth: window.innerWidth};
})()
