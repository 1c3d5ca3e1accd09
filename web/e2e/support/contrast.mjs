// axe-core leaves text over a gradient or a translucent layer undecided. This measures it the
// strict way: against every stop of every layer beneath it, so the worst point of the gradient
// is the one that counts. Placeholders are measured too, which axe does not look at, and so is
// the focus ring of whatever has focus, against what surrounds it.
// Runs in the page; returns the texts below their bound (every text, with `all`) and the ring. The
// bounds are AA's unless the look asks for more: `normal` for body text, `large` for 24 px, or
// 18.66 px bold.
export function measureContrast({ all = false, texts = true, normal = 4.5, large = 3 } = {}) {
  const parse = (css) => {
    const [r, g, b, a = 1] = css.match(/[\d.]+/g).map(Number);
    return { r, g, b, a };
  };
  const over = (top, under) => ({
    r: top.r * top.a + under.r * (1 - top.a),
    g: top.g * top.a + under.g * (1 - top.a),
    b: top.b * top.a + under.b * (1 - top.a),
    a: 1,
  });
  const channel = (c) => ((c /= 255) <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4);
  const luminance = (c) => 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
  const ratio = (x, y) => {
    const [light, dark] = [luminance(x), luminance(y)].sort((p, q) => q - p);
    return (light + 0.05) / (dark + 0.05);
  };
  const hex = (c) => `#${[c.r, c.g, c.b].map((v) => Math.round(v).toString(16).padStart(2, "0")).join("")}`;

  // The colours each layer may show at some point, from the element down to the first opaque one.
  function backgrounds(element) {
    const layers = [];
    for (let node = element; node; node = node.parentElement) {
      const style = getComputedStyle(node);
      const stops = (style.backgroundImage.match(/rgba?\([^)]*\)/g) ?? []).map(parse);
      const color = parse(style.backgroundColor);
      if (stops.length) layers.push(stops);
      if (color.a > 0) layers.push([color]);
      if (layers.length && layers.at(-1).every((c) => c.a === 1)) break;
    }
    let shown = [{ r: 255, g: 255, b: 255, a: 1 }];
    for (const layer of layers.reverse()) shown = layer.flatMap((top) => shown.map((under) => over(top, under)));
    return shown;
  }

  const found = [];
  function measure(element, fg, text) {
    const style = getComputedStyle(element);
    const size = parseFloat(style.fontSize);
    const need = size >= 24 || (size >= 18.66 && Number(style.fontWeight) >= 700) ? large : normal;
    const worst = backgrounds(element)
      .map((bg) => ({ bg, ratio: ratio(over(fg, bg), bg) }))
      .sort((p, q) => p.ratio - q.ratio)[0];
    if (all || worst.ratio < need) {
      const where = element.className && typeof element.className === "string" ? `.${element.className.split(" ").join(".")}` : element.tagName.toLowerCase();
      found.push({ where, text: text.slice(0, 40), fg: hex(fg), bg: hex(worst.bg), ratio: worst.ratio, need });
    }
  }

  // The search field and the composer ring the box around them, not themselves.
  let ring = null;
  const focused = document.activeElement;
  if (focused && focused !== document.body) {
    let holder = focused;
    while (holder && getComputedStyle(holder).outlineStyle === "none") holder = holder.parentElement;
    const where = focused.getAttribute("aria-label") ?? focused.textContent.trim().slice(0, 40);
    if (!holder) ring = { where, style: "none", width: 0, ratio: 0 };
    else {
      const style = getComputedStyle(holder);
      const color = parse(style.outlineColor);
      const lowest = Math.min(...backgrounds(holder.parentElement).map((bg) => ratio(over(color, bg), bg)));
      ring = { where, style: style.outlineStyle, width: parseFloat(style.outlineWidth), ratio: lowest };
    }
  }

  for (const element of texts ? document.querySelectorAll("body *") : []) {
    if (element.closest(":disabled, [aria-disabled='true']")) continue;
    const box = element.getBoundingClientRect();
    if (!box.width || !box.height || getComputedStyle(element).visibility !== "visible") continue;
    // Only what is in sight: text under the dialog's backdrop is not read against its own card.
    const top = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
    if (top && !element.contains(top) && !top.contains(element)) continue;
    if (element.matches("input, textarea") && element.placeholder && !element.value) {
      measure(element, parse(getComputedStyle(element, "::placeholder").color), element.placeholder);
    }
    const text = [...element.childNodes]
      .filter((node) => node.nodeType === Node.TEXT_NODE)
      .map((node) => node.textContent.trim())
      .join(" ")
      .trim();
    if (text) measure(element, parse(getComputedStyle(element).color), text);
  }
  return { texts: found, ring };
}
