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
  if (document.documentElement.scrollWidth > innerWidth) cut.push(`the page scrolls to ${document.documentElement.scrollWidth} px`);
  return cut;
}

/** The same, as a WebDriver script. */
export const cutOffElementsScript = `return (${cutOffElements.toString()})();`;
