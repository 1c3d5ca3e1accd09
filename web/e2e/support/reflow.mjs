// What a narrow (zoomed) window cuts off: every element drawn outside the page's width, and the
// page's own scroll width. One function, run in Chromium by the preview tests and in the real
// app through WebDriver.

/** Runs in the page; gives the cut-off elements, each as "tag.class left–right". */
export function cutOffElements() {
  const cut = [];
  for (const element of document.querySelectorAll("body *")) {
    const box = element.getBoundingClientRect();
    if (box.width === 0 || box.height === 0) continue;
    // Text only assistive technology reads is clipped to nothing; its boxes are never drawn.
    if (element.closest(".visually-hidden")) continue;
    if (box.left < -1 || box.right > innerWidth + 1)
      cut.push(`${element.tagName.toLowerCase()}.${element.classList.value} ${Math.round(box.left)}–${Math.round(box.right)}`);
  }
  // A zoom that leaves a fraction of a pixel (1280 / 1.5 = 853.3) rounds the scroll width up and
  // innerWidth down: within a pixel, as for the elements above, is no scrolling.
  if (document.documentElement.scrollWidth > innerWidth + 1) cut.push(`the page scrolls to ${document.documentElement.scrollWidth} px`);
  return cut;
}

/** The same, as a WebDriver script. */
export const cutOffElementsScript = `return (${cutOffElements.toString()})();`;

/**
 * Runs in the page; gives every text in sight that something else is drawn over, each as
 * "tag.class: text" (the middle of each line of it is where it is looked for).
 */
export function coveredTexts() {
  const covered = [];
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const text = node.textContent.trim();
    const element = node.parentElement;
    // Text only assistive technology reads (the skip link until it has focus) is never drawn.
    if (!text || element.closest(".visually-hidden, .skip-link:not(:focus)")) continue;
    const range = document.createRange();
    range.selectNodeContents(node);
    for (const line of range.getClientRects()) {
      const x = line.left + line.width / 2;
      const y = line.top + line.height / 2;
      if (!line.width || x < 0 || y < 0 || x > innerWidth || y > innerHeight) continue;
      const top = document.elementFromPoint(x, y);
      if (top && !element.contains(top) && !top.contains(element)) {
        covered.push(`${element.tagName.toLowerCase()}.${element.classList.value}: ${text.slice(0, 30)} under ${top.tagName.toLowerCase()}.${top.classList.value}`);
        break;
      }
    }
  }
  return covered;
}

/** The same, as a WebDriver script. */
export const coveredTextsScript = `return (${coveredTexts.toString()})();`;
